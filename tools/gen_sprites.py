#!/usr/bin/env python3
"""Generates every UI sprite and icon of Squad Patrol into resources/Sprites.

Python 3 standard library only: shapes are flattened to polygons, rasterised
with 4 sub-scanlines per pixel and exact horizontal span coverage (a box filter,
so edges are anti-aliased), composited in premultiplied floating point and
written as RGBA PNG with zlib. Sprites are drawn in parallel worker processes;
every step is deterministic, so two runs give byte-identical files.

Also writes resources/Sprites/README.md (list of sprites, sizes, uses) and
resources/Sprites/slices.json (nine-slice borders, left bottom right top).

    python3 tools/gen_sprites.py [--out RESOURCE_ROOT] [--contact /tmp/contact.png] [--only SUBSTRING]... [-j N]

--only redraws just the sprites whose path contains SUBSTRING (docs untouched);
--contact also writes preview sheets of what was drawn (FILE and FILE_1.png ...).
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "resources", "Sprites")

SS = 4  # sub-scanlines per pixel


# ---------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------

def col(c, a=None):
    """'#rrggbb', '#rrggbbaa' or a tuple -> (r, g, b, a) floats in 0..1."""
    if isinstance(c, str):
        h = c.lstrip("#")
        r, g, b = int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0
        al = int(h[6:8], 16) / 255.0 if len(h) == 8 else 1.0
        c = (r, g, b, al)
    elif len(c) == 3:
        c = (c[0], c[1], c[2], 1.0)
    if a is not None:
        c = (c[0], c[1], c[2], a)
    return c


def mix(c1, c2, t):
    c1, c2 = col(c1), col(c2)
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def shade(c, k):
    """k < 0 darkens toward black, k > 0 lightens toward white."""
    c = col(c)
    if k < 0:
        return (c[0] * (1 + k), c[1] * (1 + k), c[2] * (1 + k), c[3])
    return (c[0] + (1 - c[0]) * k, c[1] + (1 - c[1]) * k, c[2] + (1 - c[2]) * k, c[3])


# ---------------------------------------------------------------------------
# Geometry: a shape is a list of closed contours, each a list of (x, y).
# Filling uses the non-zero rule unless asked otherwise, so concatenating
# shapes whose contours all turn the same way gives their union; holes are
# contours turning the other way (see hole()).
# ---------------------------------------------------------------------------

def area(c):
    s = 0.0
    px, py = c[-1]
    for x, y in c:
        s += px * y - x * py
        px, py = x, y
    return s * 0.5


def pos(c):
    return c if area(c) >= 0 else c[::-1]


def neg(c):
    return c if area(c) < 0 else c[::-1]


def hole(shape):
    return [neg(c) for c in shape]


def solid(shape):
    return [pos(c) for c in shape]


def segs_for(r, span=2 * math.pi):
    n = int(math.ceil(math.pi * math.sqrt(max(r, 0.5) * 6.0) * span / (2 * math.pi)))
    return max(6, min(n, 400))


def circle(cx, cy, r, n=None):
    n = n or segs_for(r)
    return [pos([(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)])]


def ellipse(cx, cy, rx, ry, rot=0.0, n=None):
    n = n or segs_for(max(rx, ry))
    ca, sa = math.cos(rot), math.sin(rot)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return [pos(pts)]


def arc_pts(cx, cy, r, a0, a1, n=None, ry=None):
    """Points along an arc from angle a0 to a1 (radians, y down so + turns clockwise on screen)."""
    ry = r if ry is None else ry
    n = n or max(2, segs_for(max(r, ry), abs(a1 - a0)))
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy + ry * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]


def rrect(x0, y0, x1, y1, r, r2=None, r3=None, r4=None):
    """Rounded rectangle; radii top-left, top-right, bottom-right, bottom-left."""
    rs = [r, r if r2 is None else r2, r if r3 is None else r3, r if r4 is None else r4]
    m = min(x1 - x0, y1 - y0) / 2.0
    rs = [max(0.0, min(q, m)) for q in rs]
    pts = []
    corners = [(x0 + rs[0], y0 + rs[0], math.pi, 1.5 * math.pi),
               (x1 - rs[1], y0 + rs[1], 1.5 * math.pi, 2 * math.pi),
               (x1 - rs[2], y1 - rs[2], 0.0, 0.5 * math.pi),
               (x0 + rs[3], y1 - rs[3], 0.5 * math.pi, math.pi)]
    for (cx, cy, a0, a1), q in zip(corners, rs):
        if q <= 0:
            pts.append((cx, cy))
        else:
            pts.extend(arc_pts(cx, cy, q, a0, a1))
    return [pos(pts)]


def rect(x0, y0, x1, y1):
    return [pos([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])]


def poly(*pts):
    if len(pts) == 1:
        pts = pts[0]
    return [pos(list(pts))]


def star_pts(cx, cy, r1, r2, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = rot + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r1, r2, n=5, rot=-math.pi / 2):
    return [pos(star_pts(cx, cy, r1, r2, n, rot))]


def quad_bez(p0, p1, p2, n=16):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1])
            for t in (i / n for i in range(n + 1))]


def cubic_bez(p0, p1, p2, p3, n=20):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def path(*parts):
    """Joins point lists (e.g. bezier pieces) into one contour, dropping repeated joints."""
    out = []
    for p in parts:
        if isinstance(p, tuple):
            p = [p]
        for q in p:
            if not out or abs(out[-1][0] - q[0]) > 1e-9 or abs(out[-1][1] - q[1]) > 1e-9:
                out.append(q)
    return out


def move(shape, dx, dy):
    return [[(x + dx, y + dy) for x, y in c] for c in shape]


def scale(shape, sx, sy=None, cx=0.0, cy=0.0):
    sy = sx if sy is None else sy
    out = [[(cx + (x - cx) * sx, cy + (y - cy) * sy) for x, y in c] for c in shape]
    if sx * sy < 0:
        out = [c[::-1] for c in out]
    return out


def rotate(shape, ang, cx=0.0, cy=0.0):
    ca, sa = math.cos(ang), math.sin(ang)
    return [[(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in c] for c in shape]


def rot_pts(pts, ang, cx=0.0, cy=0.0):
    return rotate([pts], ang, cx, cy)[0]


def mirror_x(shape, cx):
    return [[(2 * cx - x, y) for x, y in c][::-1] for c in shape]


def stroke(pts, w, closed=False, cap="round"):
    """Outline of a polyline of width w as a union of positive contours
    (segment quads, joint wedges or discs, round caps)."""
    r = w / 2.0
    pts = path(pts)
    if closed and len(pts) > 2 and pts[0] == pts[-1]:
        pts = pts[:-1]
    n = len(pts)
    out = []
    if n == 1:
        return circle(pts[0][0], pts[0][1], r)
    segs = list(range(n if closed else n - 1))
    normals = []
    for i in segs:
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        L = math.hypot(dx, dy) or 1e-9
        nx, ny = -dy / L * r, dx / L * r
        normals.append((nx, ny))
        out.append(pos([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
    disc = None
    joints = range(n) if closed else range(1, n - 1)
    for j in joints:
        a = normals[(j - 1) % len(normals)]
        b = normals[j % len(normals)]
        x, y = pts[j]
        cosang = (a[0] * b[0] + a[1] * b[1]) / (r * r)
        if cosang > 0.87:  # gentle bend: two wedges close the gaps on either side
            out.append(pos([(x, y), (x + a[0], y + a[1]), (x + b[0], y + b[1])]))
            out.append(pos([(x, y), (x - a[0], y - a[1]), (x - b[0], y - b[1])]))
        else:
            if disc is None:
                disc = circle(0, 0, r)[0]
            out.append([(x + px, y + py) for px, py in disc])
    if not closed and cap == "round":
        if disc is None:
            disc = circle(0, 0, r)[0]
        for x, y in (pts[0], pts[-1]):
            out.append([(x + px, y + py) for px, py in disc])
    return out


def dilate(shape, r):
    """Shape grown by r (round corners): the shape plus a round stroke of its edges."""
    if r <= 0:
        return list(shape)
    out = list(shape)
    for c in shape:
        out += stroke(c, 2 * r, closed=True)
    return out


# ---------------------------------------------------------------------------
# Rasteriser: coverage masks the size of the image (flat lists of floats).
# ---------------------------------------------------------------------------

class Mask:
    __slots__ = ("w", "h", "d", "box")

    def __init__(self, w, h, d=None, box=None):
        self.w, self.h = w, h
        self.d = d if d is not None else [0.0] * (w * h)
        self.box = box if box is not None else (0, 0, 0, 0)  # x0, y0, x1, y1 (exclusive)

    def copy(self):
        return Mask(self.w, self.h, list(self.d), self.box)


def raster(shape, w, h, evenodd=False):
    edges = []
    for c in shape:
        if len(c) < 3:
            continue
        px, py = c[-1]
        for x, y in c:
            if py != y:
                if py < y:
                    edges.append((py, y, px, (x - px) / (y - py), 1))
                else:
                    edges.append((y, py, x, (px - x) / (py - y), -1))
            px, py = x, y
    m = Mask(w, h)
    if not edges:
        return m
    edges.sort()
    ymin = max(0, int(math.floor(edges[0][0])))
    ymax = min(h, int(math.ceil(max(e[1] for e in edges))))
    d = m.d
    inv = 1.0 / SS
    active = []
    ei = 0
    ne = len(edges)
    bx0, bx1, by0, by1 = w, 0, h, 0
    for py in range(ymin, ymax):
        direct = None
        diff = None
        rx0, rx1 = w, 0
        for k in range(SS):
            sy = py + (k + 0.5) * inv
            while ei < ne and edges[ei][0] <= sy:
                active.append(edges[ei])
                ei += 1
            if not active:
                continue
            active = [e for e in active if e[1] > sy]
            if len(active) < 2:
                continue
            xs = sorted([(e[2] + (sy - e[0]) * e[3], e[4]) for e in active if e[0] <= sy])
            wind = 0
            start = 0.0
            for x, dd in xs:
                prev = wind
                if evenodd:
                    wind ^= 1
                else:
                    wind += dd
                if prev == 0 and wind != 0:
                    start = x
                elif prev != 0 and wind == 0:
                    a = start if start > 0.0 else 0.0
                    b = x if x < w else float(w)
                    if b <= a:
                        continue
                    if direct is None:
                        direct = [0.0] * (w + 2)
                        diff = [0.0] * (w + 2)
                    ia = int(a)
                    ib = int(b)
                    if ia < rx0:
                        rx0 = ia
                    if ib + 1 > rx1:
                        rx1 = ib + 1
                    if ia == ib:
                        direct[ia] += (b - a) * inv
                    else:
                        direct[ia] += (ia + 1 - a) * inv
                        diff[ia + 1] += inv
                        diff[ib] -= inv
                        direct[ib] += (b - ib) * inv
        if direct is None:
            continue
        if rx1 > w:
            rx1 = w
        base = py * w
        run = 0.0
        for x in range(rx0, rx1):
            run += diff[x]
            v = run + direct[x]
            if v > 1.0:
                v = 1.0
            if v > 1e-6:
                d[base + x] = v
        if rx0 < bx0:
            bx0 = rx0
        if rx1 > bx1:
            bx1 = rx1
        if py < by0:
            by0 = py
        by1 = py + 1
    if bx1 > bx0:
        m.box = (bx0, by0, bx1, by1)
    return m


def box_inter(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    if r[2] <= r[0] or r[3] <= r[1]:
        return (0, 0, 0, 0)
    return r


def mask_mul(a, b):
    box = box_inter(a.box, b.box)
    out = Mask(a.w, a.h, box=box)
    x0, y0, x1, y1 = box
    ad, bd, od = a.d, b.d, out.d
    for y in range(y0, y1):
        s = y * a.w
        od[s + x0:s + x1] = [p * q for p, q in zip(ad[s + x0:s + x1], bd[s + x0:s + x1])]
    return out


def mask_sub(a, b):
    out = a.copy()
    x0, y0, x1, y1 = box_inter(a.box, b.box)
    ad, bd, od = a.d, b.d, out.d
    for y in range(y0, y1):
        s = y * a.w
        od[s + x0:s + x1] = [p * (1.0 - q) for p, q in zip(ad[s + x0:s + x1], bd[s + x0:s + x1])]
    return out


def mask_shift(a, dx, dy):
    dx, dy = int(round(dx)), int(round(dy))
    out = Mask(a.w, a.h)
    x0, y0, x1, y1 = a.box
    nx0, ny0, nx1, ny1 = max(0, x0 + dx), max(0, y0 + dy), min(a.w, x1 + dx), min(a.h, y1 + dy)
    if nx1 <= nx0 or ny1 <= ny0:
        return out
    for y in range(ny0, ny1):
        s = (y - dy) * a.w
        t = y * a.w
        out.d[t + nx0:t + nx1] = a.d[s + nx0 - dx:s + nx1 - dx]
    out.box = (nx0, ny0, nx1, ny1)
    return out


def _blur_line(v, r):
    """Box blur of radius r along a list, zero outside."""
    n = len(v)
    k = 1.0 / (2 * r + 1)
    pre = [0.0]
    acc = 0.0
    for x in v:
        acc += x
        pre.append(acc)
    last = pre[-1]
    lo = [0.0] * (r + 1) + pre[:max(0, n - r - 1)]  # pre[i - r] (i - r >= 0)
    hi = pre[r + 1:] + [last] * min(r, n)            # pre[i + r + 1]
    hi = hi[:n]
    lo = lo[:n] if len(lo) >= n else lo + [last] * (n - len(lo))
    return [(p - q) * k for p, q in zip(hi, lo)]


def blur(a, radius):
    """Approximate gaussian blur (three box passes each way)."""
    if radius <= 0:
        return a.copy()
    r = max(1, int(round(radius / 1.73)))
    w, h = a.w, a.h
    x0, y0, x1, y1 = a.box
    if x1 <= x0:
        return a.copy()
    g = 3 * r + 1
    x0, y0, x1, y1 = max(0, x0 - g), max(0, y0 - g), min(w, x1 + g), min(h, y1 + g)
    d = list(a.d)
    for y in range(y0, y1):
        s = y * w
        row = d[s + x0:s + x1]
        for _ in range(3):
            row = _blur_line(row, r)
        d[s + x0:s + x1] = row
    for x in range(x0, x1):
        colv = d[y0 * w + x:y1 * w + x:w]
        for _ in range(3):
            colv = _blur_line(colv, r)
        d[y0 * w + x:y1 * w + x:w] = colv
    return Mask(w, h, d, (x0, y0, x1, y1))


# ---------------------------------------------------------------------------
# Paints
# ---------------------------------------------------------------------------

class Paint:
    kind = "solid"


class Solid(Paint):
    def __init__(self, c, a=None):
        self.c = col(c, a)
        self.kind = "solid"

    def xf(self, s, ox, oy):
        return self


def _lut(stops, n=256):
    stops = [(t, col(c)) for t, c in stops]
    out = []
    for i in range(n):
        t = i / (n - 1)
        if t <= stops[0][0]:
            out.append(stops[0][1])
            continue
        if t >= stops[-1][0]:
            out.append(stops[-1][1])
            continue
        for j in range(len(stops) - 1):
            t0, c0 = stops[j]
            t1, c1 = stops[j + 1]
            if t0 <= t <= t1:
                f = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
                f = f * f * (3 - 2 * f) * 0.5 + f * 0.5  # slightly eased
                out.append(mix(c0, c1, f))
                break
    return out


class Lin(Paint):
    """Linear gradient from (x0, y0) at t=0 to (x1, y1) at t=1."""

    def __init__(self, x0, y0, x1, y1, stops):
        if not isinstance(stops, list):
            raise ValueError("stops")
        self.p = (x0, y0, x1, y1)
        self.stops = stops
        self.lut = _lut(stops)
        self.kind = "vert" if x0 == x1 else "lin"

    def xf(self, s, ox, oy):
        x0, y0, x1, y1 = self.p
        return Lin(x0 * s + ox, y0 * s + oy, x1 * s + ox, y1 * s + oy, self.stops)

    def at_row(self, y):
        x0, y0, x1, y1 = self.p
        t = (y + 0.5 - y0) / ((y1 - y0) or 1e-9)
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        return self.lut[int(t * 255 + 0.5)]


def V(y0, y1, *cols):
    """Vertical gradient with evenly spaced colours."""
    n = len(cols)
    return Lin(0, y0, 0, y1, [(i / (n - 1), c) for i, c in enumerate(cols)])


class Rad(Paint):
    def __init__(self, cx, cy, r, stops, sy=1.0):
        self.p = (cx, cy, r, sy)
        self.stops = stops
        self.lut = _lut(stops)
        self.kind = "rad"

    def xf(self, s, ox, oy):
        cx, cy, r, sy = self.p
        return Rad(cx * s + ox, cy * s + oy, r * s, self.stops, sy)


def as_paint(p):
    if isinstance(p, Paint):
        return p
    return Solid(p)


# ---------------------------------------------------------------------------
# Image
# ---------------------------------------------------------------------------

class Image:
    def __init__(self, w, h):
        self.w, self.h = w, h
        n = w * h
        self.R = [0.0] * n
        self.G = [0.0] * n
        self.B = [0.0] * n
        self.A = [0.0] * n

    def mask(self, shape, evenodd=False):
        return raster(shape, self.w, self.h, evenodd)

    def fill(self, shape, paint, opacity=1.0, clip=None, minus=None, evenodd=False):
        m = shape if isinstance(shape, Mask) else self.mask(shape, evenodd)
        if clip is not None:
            m = mask_mul(m, clip if isinstance(clip, Mask) else self.mask(clip))
        if minus is not None:
            m = mask_sub(m, minus if isinstance(minus, Mask) else self.mask(minus))
        self.comp(m, as_paint(paint), opacity)
        return m

    def comp(self, m, paint, opacity=1.0, erase=False):
        x0, y0, x1, y1 = m.box
        if x1 <= x0:
            return
        w = self.w
        R, G, B, A, d = self.R, self.G, self.B, self.A, m.d
        kind = paint.kind
        if kind == "solid":
            cr, cg, cb, ca = paint.c
        lut = getattr(paint, "lut", None)
        if kind == "lin":
            gx0, gy0, gx1, gy1 = paint.p
            vx, vy = gx1 - gx0, gy1 - gy0
            L2 = (vx * vx + vy * vy) or 1e-9
            kx, ky = vx / L2 * 255.0, vy / L2 * 255.0
            k0 = -(gx0 * vx + gy0 * vy) / L2 * 255.0
        elif kind == "rad":
            gcx, gcy, gr, gsy = paint.p
            kr = 255.0 / (gr or 1e-9)
        for y in range(y0, y1):
            base = y * w
            if kind == "vert":
                cr, cg, cb, ca = paint.at_row(y)
            yc = y + 0.5
            for i in range(base + x0, base + x1):
                c = d[i]
                if c <= 0.0:
                    continue
                if kind == "lin":
                    xc = i - base + 0.5
                    t = int(k0 + kx * xc + ky * yc)
                    cr, cg, cb, ca = lut[0 if t < 0 else 255 if t > 255 else t]
                elif kind == "rad":
                    xc = i - base + 0.5
                    t = int(math.hypot(xc - gcx, (yc - gcy) / gsy) * kr)
                    cr, cg, cb, ca = lut[255 if t > 255 else t]
                a = c * ca * opacity
                if erase:
                    k = 1.0 - a
                    R[i] *= k
                    G[i] *= k
                    B[i] *= k
                    A[i] *= k
                    continue
                k = 1.0 - a
                R[i] = cr * a + R[i] * k
                G[i] = cg * a + G[i] * k
                B[i] = cb * a + B[i] * k
                A[i] = a + A[i] * k

    def shadow(self, shape_or_mask, dx=0.0, dy=6.0, radius=8.0, color="#000000", alpha=0.35):
        m = shape_or_mask if isinstance(shape_or_mask, Mask) else self.mask(shape_or_mask)
        m = blur(mask_shift(m, dx, dy), radius)
        self.comp(m, Solid(color), alpha)

    def erase(self, shape):
        m = shape if isinstance(shape, Mask) else self.mask(shape)
        self.comp(m, Solid("#000000"), 1.0, erase=True)

    def draw(self, other, ox, oy, opacity=1.0):
        """Composites another image (same scale) at integer offset."""
        for y in range(other.h):
            ty = y + oy
            if ty < 0 or ty >= self.h:
                continue
            for x in range(other.w):
                tx = x + ox
                if tx < 0 or tx >= self.w:
                    continue
                j = y * other.w + x
                a = other.A[j] * opacity
                if a <= 0:
                    continue
                i = ty * self.w + tx
                k = 1.0 - a
                self.R[i] = other.R[j] * opacity + self.R[i] * k
                self.G[i] = other.G[j] * opacity + self.G[i] * k
                self.B[i] = other.B[j] * opacity + self.B[i] * k
                self.A[i] = a + self.A[i] * k

    def rgba(self):
        out = bytearray(self.w * self.h * 4)
        R, G, B, A = self.R, self.G, self.B, self.A
        for i in range(self.w * self.h):
            a = A[i]
            if a <= 0.0005:
                continue
            ia = 1.0 / a
            r = R[i] * ia
            g = G[i] * ia
            b = B[i] * ia
            j = i * 4
            out[j] = 255 if r >= 1 else int(r * 255 + 0.5) if r > 0 else 0
            out[j + 1] = 255 if g >= 1 else int(g * 255 + 0.5) if g > 0 else 0
            out[j + 2] = 255 if b >= 1 else int(b * 255 + 0.5) if b > 0 else 0
            out[j + 3] = 255 if a >= 1 else int(a * 255 + 0.5)
        return bytes(out)


# ---------------------------------------------------------------------------
# PNG
# ---------------------------------------------------------------------------

def _filter_rows(raw, w, h):
    stride = w * 4
    prev = bytes(stride)
    out = bytearray()
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        sub = bytes(row[:4]) + bytes([(a - b) & 255 for a, b in zip(row[4:], row)])
        up = bytes([(a - b) & 255 for a, b in zip(row, prev)])
        # pick the filter whose bytes look smallest (sum of signed magnitudes)
        best = None
        for ft, data in ((0, row), (1, sub), (2, up)):
            score = sum(v if v < 128 else 256 - v for v in data)
            if best is None or score < best[0]:
                best = (score, ft, data)
        out.append(best[1])
        out += best[2]
        prev = row
    return bytes(out)


def png_bytes(w, h, raw):
    def chunk(t, data):
        c = struct.pack(">I", len(data)) + t + data
        return c + struct.pack(">I", zlib.crc32(t + data) & 0xffffffff)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    idat = zlib.compress(_filter_rows(raw, w, h), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")



# ---------------------------------------------------------------------------
# Growable shapes: a shape may be a function of a growth g (in its own units)
# so that outlines are exact offsets (a circle grows into a bigger circle, a
# stroke into a wider stroke, a hole shrinks) instead of polygon dilations.
# ---------------------------------------------------------------------------

def G(shape, g=0.0):
    if callable(shape):
        return shape(g)
    if g > 0:
        return dilate(shape, g)
    return shape


def Circ(cx, cy, r):
    return lambda g: circle(cx, cy, max(0.01, r + g))


def Ell(cx, cy, rx, ry, rot=0.0):
    return lambda g: ellipse(cx, cy, max(0.01, rx + g), max(0.01, ry + g), rot)


def RR(x0, y0, x1, y1, r, r2=None, r3=None, r4=None):
    rs = [r, r if r2 is None else r2, r if r3 is None else r3, r if r4 is None else r4]
    return lambda g: rrect(x0 - g, y0 - g, x1 + g, y1 + g, *[max(0.0, q + g) for q in rs])


def Str(pts, w, closed=False):
    pts = path(pts)
    return lambda g: stroke(pts, max(0.02, w + 2 * g), closed)


def Poly(pts, rnd=0.0):
    """Polygon with corners rounded by rnd (the polygon is drawn grown by rnd,
    so give it inset by that much)."""
    pts = pos(path(pts))
    return lambda g: dilate([pts], rnd + g) if rnd + g > 0 else [pts]


def Union(*shapes):
    return lambda g: [c for s in shapes for c in G(s, g)]


def Hole(shape):
    return lambda g: hole(G(shape, -g))


def Mv(shape, dx, dy):
    return lambda g: move(G(shape, g), dx, dy)


def Rot(shape, ang, cx, cy):
    return lambda g: rotate(G(shape, g), ang, cx, cy)


def Sc(shape, k, cx=0.0, cy=0.0):
    return lambda g: scale(G(shape, g / k), k, k, cx, cy)


def Static(contours):
    return lambda g: contours if g <= 0 else dilate(contours, g)


# ---------------------------------------------------------------------------
# Palette and styles
# ---------------------------------------------------------------------------

INK = "#1C2440"
WHITE = "#FFFFFF"
SKIN = ("#FFDDB8", "#F2AE7E")
NAVY = ("#3F6BE0", "#1E3A96")
GOLD = ("#FFEA6B", "#FFB01F")
GOLD_DARK = "#C97A06"

BUTTON_COLOURS = {
    # face top, face bottom, lip, outline
    "Green": ("#9BF06A", "#38BE3B", "#228A2C", "#15561D"),
    "Blue": ("#79D8FF", "#2B8EF2", "#1B5FC0", "#113C80"),
    "Orange": ("#FFD652", "#FF9A1E", "#D0680C", "#894207"),
    "Red": ("#FF8474", "#EC3B3E", "#AE2427", "#701417"),
    "Grey": ("#DCE1E7", "#AAB2BD", "#7D8793", "#535C68"),
    "White": ("#FFFFFF", "#E3EAF2", "#B3C0CF", "#7A889B"),
    "Yellow": ("#FFF27A", "#FFC81F", "#D49210", "#8A5A06"),
    "Purple": ("#D79BFF", "#9B4DEB", "#6C2DB5", "#45197A"),
}


class Art:
    """Layers drawn in a design box (usually 100 x 100) then mapped onto an image."""

    def __init__(self):
        self.layers = []

    def add(self, shape, paint, line=True, sil=None, clip=None, minus=None, opacity=1.0, lw=1.0, evenodd=False):
        if sil is None:
            sil = clip is None
        self.layers.append(dict(shape=shape, paint=paint, line=line, sil=sil, clip=clip, minus=minus,
                                opacity=opacity, lw=lw, evenodd=evenodd))
        return self

    def extend(self, other):
        self.layers.extend(other.layers)
        return self

    def render(self, im, s, ox=0.0, oy=0.0, outline=4.0, ink_w=1.5, ink=INK, white=WHITE, shadow=0.3,
               shadow_dy=2.6, shadow_blur=2.6, layer_lines=True):
        def T(contours):
            return [[(x * s + ox, y * s + oy) for x, y in c] for c in contours]
        sil = [l["shape"] for l in self.layers if l["sil"]]
        if outline > 0:
            outer = im.mask(T([c for sh in sil for c in G(sh, outline + ink_w)]))
            if shadow > 0:
                im.shadow(outer, 0, shadow_dy * s, shadow_blur * s, "#0B1030", shadow)
            im.comp(outer, Solid(white))
        elif shadow > 0:
            outer = im.mask(T([c for sh in sil for c in G(sh, ink_w)]))
            im.shadow(outer, 0, shadow_dy * s, shadow_blur * s, "#0B1030", shadow)
        if ink_w > 0:
            im.fill(T([c for sh in sil for c in G(sh, ink_w)]), ink)
        for l in self.layers:
            clip = im.mask(T(G(l["clip"]))) if l["clip"] is not None else None
            if l["line"] and layer_lines and ink_w > 0:
                im.fill(T(G(l["shape"], ink_w * l["lw"])), ink, l["opacity"], clip=clip)
            p = as_paint(l["paint"]).xf(s, ox, oy)
            minus = im.mask(T(G(l["minus"]))) if l["minus"] is not None else None
            im.fill(T(G(l["shape"])), p, l["opacity"], clip=clip, minus=minus, evenodd=l["evenodd"])


def xf_art(art, k=1.0, dx=0.0, dy=0.0, ang=0.0, cx=50.0, cy=50.0):
    """Scales art by k about (cx, cy), rotates it by ang, then moves it by (dx, dy)."""
    for l in art.layers:
        for key in ("shape", "clip", "minus"):
            if l[key] is not None:
                sh = Sc(l[key], k, cx, cy) if k != 1.0 else l[key]
                sh = Rot(sh, ang, cx, cy) if ang else sh
                l[key] = Mv(sh, dx, dy) if (dx or dy) else sh
        p = l["paint"]
        if isinstance(p, Paint) and not isinstance(p, Solid):
            p = p.xf(k, cx * (1 - k), cy * (1 - k))
            if ang and isinstance(p, Lin):
                x0, y0, x1, y1 = p.p
                (x0, y0), (x1, y1) = rot_pts([(x0, y0), (x1, y1)], ang, cx, cy)
                p = Lin(x0, y0, x1 + 1e-6 if x1 == x0 else x1, y1, p.stops)
            elif ang and isinstance(p, Rad):
                cx2, cy2, r, sy = p.p
                (cx2, cy2), = rot_pts([(cx2, cy2)], ang, cx, cy)
                p = Rad(cx2, cy2, r, p.stops, sy)
            l["paint"] = p.xf(1.0, dx, dy)
    return art


def art_image(w, h, art, box=100.0, margin=0.0, **kw):
    """Renders an Art whose design box is box x box, centred and fitted into w x h."""
    im = Image(w, h)
    s = min(w, h) / box * (1 - margin)
    ox = (w - box * s) / 2.0
    oy = (h - box * s) / 2.0
    art.render(im, s, ox, oy, **kw)
    return im


# ---------------------------------------------------------------------------
# Buttons and panels
# ---------------------------------------------------------------------------

def draw_button(im, x0, y0, x1, y1, r, colours, lip=14.0, ow=3.0, shadow=0.32, gloss_h=None, gloss_r=None,
                shine=True):
    top, bottom, lipc, outc = colours
    body = rrect(x0, y0, x1, y1, r)
    face_y1 = y1 - lip
    face = rrect(x0, y0, x1, face_y1, r)
    if shadow > 0:
        im.shadow(body, 0, lip * 0.55, max(4.0, lip * 0.8), "#0B1030", shadow)
    im.fill(dilate(body, ow), outc)
    im.fill(body, V(face_y1 - r, y1, shade(lipc, 0.08), shade(lipc, -0.12)))
    im.fill(face, V(y0, face_y1, top, bottom))
    fm = im.mask(face)
    # thin light rim along the top edge and a soft darker one along the bottom
    im.fill(face, col(WHITE, 0.55), clip=fm, minus=move(face, 0, max(2.0, lip * 0.22)))
    im.fill(face, col(shade(bottom, -0.35), 0.35), clip=fm, minus=move(face, 0, -max(2.0, lip * 0.25)))
    if shine:
        gh = gloss_h if gloss_h is not None else (face_y1 - y0) * 0.46
        gi = max(4.0, r * 0.3)
        gr = gloss_r if gloss_r is not None else max(2.0, r * 0.75)
        g = rrect(x0 + gi, y0 + max(3.0, lip * 0.35), x1 - gi, y0 + gh, gr)
        im.fill(g, V(y0, y0 + gh, col(WHITE, 0.5), col(WHITE, 0.06)), clip=fm)
    return fm


def draw_circle_button(im, cx, cy, R, colours, lip=12.0, ow=3.0, shadow=0.32):
    top, bottom, lipc, outc = colours
    y_top = cy - R
    body = circle(cx, cy + lip / 2, R)
    face = circle(cx, cy - lip / 2, R)
    base = body + face
    im.shadow(base, 0, lip * 0.55, max(4.0, lip * 0.8), "#0B1030", shadow)
    im.fill(dilate(base, ow), outc)
    im.fill(body, V(cy, cy + R + lip / 2, shade(lipc, 0.08), shade(lipc, -0.12)))
    im.fill(face, V(y_top - lip / 2, cy + R - lip / 2, top, bottom))
    fm = im.mask(face)
    im.fill(face, col(WHITE, 0.55), clip=fm, minus=move(face, 0, max(2.0, lip * 0.25)))
    im.fill(face, col(shade(bottom, -0.35), 0.35), clip=fm, minus=move(face, 0, -max(2.0, lip * 0.25)))
    fy = cy - lip / 2
    g = ellipse(cx, fy - R * 0.42, R * 0.7, R * 0.44)
    im.fill(g, V(fy - R * 0.9, fy, col(WHITE, 0.55), col(WHITE, 0.05)), clip=fm)
    return fm


SPRITES = []


def sprite(rel, w, h, use, border=None):
    """Registers a generator; border = nine-slice (left, bottom, right, top) in pixels."""
    def deco(fn):
        SPRITES.append(dict(path=rel, w=w, h=h, use=use, border=border, fn=fn))
        return fn
    return deco


def reg(rel, w, h, use, fn, border=None):
    SPRITES.append(dict(path=rel, w=w, h=h, use=use, border=border, fn=fn))


# ---------------------------------------------------------------------------
# Driver
# ---------------------------------------------------------------------------

def _render(index):
    entry = SPRITES[index]
    im = entry["fn"]()
    if (im.w, im.h) != (entry["w"], entry["h"]):
        raise ValueError("%s: drew %dx%d, registered %dx%d" % (entry["path"], im.w, im.h, entry["w"], entry["h"]))
    raw = im.rgba()
    return index, png_bytes(im.w, im.h, raw), raw


def _thumb(w, h, raw, cell):
    """Box-filtered thumbnail fitted into cell x cell over a checkerboard, as RGB rows."""
    k = max(w / cell, h / cell, 1.0)
    tw, th = max(1, int(w / k)), max(1, int(h / k))
    out = bytearray(cell * cell * 3)
    for y in range(cell):
        for x in range(cell):
            c = 236 if ((x // 12) + (y // 12)) % 2 else 200
            j = (y * cell + x) * 3
            out[j] = out[j + 1] = out[j + 2] = c
    ox, oy = (cell - tw) // 2, (cell - th) // 2
    for ty in range(th):
        sy0, sy1 = int(ty * k), max(int(ty * k) + 1, int((ty + 1) * k))
        for tx in range(tw):
            sx0, sx1 = int(tx * k), max(int(tx * k) + 1, int((tx + 1) * k))
            r = g = b = a = 0.0
            n = 0
            for sy in range(sy0, min(sy1, h)):
                base = sy * w
                for sx in range(sx0, min(sx1, w)):
                    i = (base + sx) * 4
                    al = raw[i + 3]
                    r += raw[i] * al
                    g += raw[i + 1] * al
                    b += raw[i + 2] * al
                    a += al
                    n += 1
            j = ((ty + oy) * cell + tx + ox) * 3
            if a > 0:
                af = a / (255.0 * n)
                for ch, v in ((0, r), (1, g), (2, b)):
                    out[j + ch] = int((v / a) * af + out[j + ch] * (1 - af))
    return out


def contact_sheet(items, dest, cell=200, cols=8):
    rows = (len(items) + cols - 1) // cols
    W, H = cols * cell, max(1, rows) * cell
    sheet = bytearray(W * H * 3)
    for n, (w, h, raw) in enumerate(items):
        t = _thumb(w, h, raw, cell - 8)
        cx, cy = (n % cols) * cell + 4, (n // cols) * cell + 4
        for y in range(cell - 8):
            s = ((cy + y) * W + cx) * 3
            sheet[s:s + (cell - 8) * 3] = t[y * (cell - 8) * 3:(y + 1) * (cell - 8) * 3]
    rgba = bytearray()
    for i in range(W * H):
        rgba += sheet[i * 3:i * 3 + 3] + b"\xff"
    with open(dest, "wb") as f:
        f.write(png_bytes(W, H, bytes(rgba)))


def write_docs(results):
    lines = ["# Sprites", "",
             "Generated by `tools/gen_sprites.py` (run `python3 tools/gen_sprites.py`); do not edit by hand.",
             "All are RGBA PNG, drawn for the 1248 x 2688 portrait reference resolution.",
             "Paths are resource paths (load without the extension, e.g. \"Sprites/UI/Buttons/ButtonGreen\").",
             "Nine-slice borders (left, bottom, right, top, in pixels) are listed here and in `slices.json`.",
             "Sprites described as tintable are drawn white or light so that an image colour tints them.", ""]
    groups = {}
    for entry in SPRITES:
        top = entry["path"].split("/")[0]
        groups.setdefault(top, []).append(entry)
    titles = {"UI": "Interface pieces", "Icons": "Icons", "Units": "Squad unit icons", "I18n": "Language flags",
              "World": "World markers"}
    for top in sorted(groups):
        lines += ["## " + titles.get(top, top), "", "| sprite | size | use |", "|---|---|---|"]
        for entry in sorted(groups[top], key=lambda s: s["path"]):
            use = entry["use"]
            if entry["border"]:
                use += " Nine-slice border %s." % (tuple(entry["border"]),)
            lines.append("| `Sprites/%s` | %d x %d | %s |" % (entry["path"], entry["w"], entry["h"], use))
        lines.append("")
    lines += ["## Left out", ""] + ["- " + x for x in LEFT_OUT] + [""]
    with open(os.path.join(DEST, "README.md"), "w") as f:
        f.write("\n".join(lines))
    slices = {}
    for entry in sorted(SPRITES, key=lambda s: s["path"]):
        if entry["border"]:
            slices["Sprites/" + entry["path"]] = list(entry["border"])
    with open(os.path.join(DEST, "slices.json"), "w") as f:
        f.write("{\n" + ",\n".join('  "%s": [%s]' % (k, ", ".join(str(v) for v in b)) for k, b in slices.items())
                + "\n}\n")


def main(argv):
    global DEST
    import time
    contact = None
    only = []
    jobs = os.cpu_count() or 1
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--contact":
            contact = argv[i + 1]
            i += 1
        elif a == "--only":
            only.append(argv[i + 1])
            i += 1
        elif a == "-j":
            jobs = int(argv[i + 1])
            i += 1
        elif a == "--out":
            DEST = os.path.join(argv[i + 1], "Sprites")
            i += 1
        else:
            print("usage: gen_sprites.py [--out DIR] [--contact FILE] [--only SUBSTRING]... [-j N]", file=sys.stderr)
            return 2
        i += 1
    seen = set()
    for entry in SPRITES:
        if entry["path"] in seen:
            raise ValueError("duplicate sprite " + entry["path"])
        seen.add(entry["path"])
    todo = [n for n, s in enumerate(SPRITES) if not only or any(o in s["path"] for o in only)]
    # biggest first so the pool stays busy to the end
    todo.sort(key=lambda n: -SPRITES[n]["w"] * SPRITES[n]["h"])
    t0 = time.time()
    results = {}
    if jobs > 1 and len(todo) > 1:
        import multiprocessing
        with multiprocessing.get_context("fork").Pool(min(jobs, len(todo))) as pool:
            for n, png, raw in pool.imap_unordered(_render, todo):
                results[n] = (png, raw)
    else:
        for n in todo:
            _, png, raw = _render(n)
            results[n] = (png, raw)
    if not only:
        # the folders hold only what this script makes
        for dirpath, _, files in os.walk(DEST):
            for fn in files:
                if fn.endswith(".png"):
                    os.remove(os.path.join(dirpath, fn))
    total = 0
    for n in sorted(results):
        entry = SPRITES[n]
        out = os.path.join(DEST, entry["path"] + ".png")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(results[n][0])
        total += len(results[n][0])
    if not only:
        write_docs(results)
    print("gen_sprites: %d sprites, %.1f KB, %.1f s" % (len(results), total / 1024.0, time.time() - t0))
    if contact:
        items = [(SPRITES[n]["w"], SPRITES[n]["h"], results[n][1]) for n in sorted(results)]
        contact_sheet(items, contact)
        per = 24
        for p in range(0, len(items), per):
            contact_sheet(items[p:p + per], contact.replace(".png", "_%d.png" % (p // per + 1)), cell=256, cols=6)
        print("gen_sprites: contact sheet " + contact)
    return 0


LEFT_OUT = []


# ===========================================================================
# Sprites
# ===========================================================================

# --- Buttons ---------------------------------------------------------------

def _sliced_button(colours):
    def fn():
        im = Image(176, 176)
        draw_button(im, 8, 6, 168, 164, 46, colours, lip=14, gloss_h=60, gloss_r=26)
        return im
    return fn


for _name, _c in BUTTON_COLOURS.items():
    reg("UI/Buttons/Button%s" % _name, 176, 176,
        "Rounded %s button background%s; stretch as a sliced image." %
        (_name.lower(), " (disabled look)" if _name == "Grey" else ""),
        _sliced_button(_c), border=(64, 76, 64, 70))


@sprite("UI/Buttons/ButtonPlay", 700, 240, "Home screen Play button (the game draws the label).")
def _play():
    im = Image(700, 240)
    c = ("#B6FF6E", "#3FCB3C", "#22922B", "#135A1C")
    draw_button(im, 10, 8, 690, 224, 84, c, lip=22, ow=4, gloss_h=98, gloss_r=50)
    # diagonal shine streaks
    fm = im.mask(rrect(10, 8, 690, 202, 84))
    im.fill(poly((120, 8), (170, 8), (110, 202), (60, 202)), col(WHITE, 0.16), clip=fm)
    im.fill(poly((190, 8), (206, 8), (146, 202), (130, 202)), col(WHITE, 0.12), clip=fm)
    return im


@sprite("UI/Buttons/ButtonWide", 520, 180, "Wide orange button (Next, Retry, No thanks); stretch as a sliced image.",
        border=(72, 80, 72, 72))
def _wide():
    im = Image(520, 180)
    draw_button(im, 8, 6, 512, 166, 56, BUTTON_COLOURS["Orange"], lip=16, gloss_h=66, gloss_r=30)
    return im


def _circle_button(colours):
    def fn():
        im = Image(200, 200)
        draw_circle_button(im, 100, 96, 84, colours, lip=12)
        return im
    return fn


for _name in ("Green", "Blue", "Orange", "Red", "Grey", "White", "Yellow", "Purple"):
    reg("UI/Buttons/Circle%s" % _name, 200, 200, "Round %s button background (weapon, saw, settings...)." % _name.lower(),
        _circle_button(BUTTON_COLOURS[_name]))


@sprite("UI/Buttons/SpawnButton", 220, 220, "Spawn button tile behind a unit icon.")
def _spawn_tile():
    im = Image(220, 220)
    draw_button(im, 12, 10, 208, 204, 44, ("#7FCBFF", "#2F7BEA", "#1D4FB0", "#0F2C6E"), lip=14, gloss_h=84, gloss_r=30)
    return im


@sprite("UI/Buttons/SpawnButtonStroke", 220, 220,
        "Outline ring of a spawn button; white, tinted green (lit) or faded red (dimmed).")
def _spawn_stroke():
    im = Image(220, 220)
    outer = rrect(4, 2, 216, 212, 52)
    inner = hole(rrect(12, 10, 208, 204, 44))
    im.fill(outer + inner, WHITE)
    return im


# --- Glyphs: white symbols meant to sit on the coloured buttons -------------

def g_back():
    return Union(Poly([(18, 50), (50, 20), (50, 80)], 5), RR(40, 38, 84, 62, 9))


def g_skip():
    return Union(Poly([(16, 26), (46, 50), (16, 74)], 6), Poly([(50, 26), (80, 50), (50, 74)], 6))


def g_play():
    return Poly([(32, 22), (78, 50), (32, 78)], 7)


def g_close():
    return Union(Str([(26, 26), (74, 74)], 17), Str([(74, 26), (26, 74)], 17))


def g_check():
    return Str([(22, 52), (41, 70), (78, 30)], 17)


def g_plus():
    return Union(Str([(50, 22), (50, 78)], 18), Str([(22, 50), (78, 50)], 18))


def g_next():
    return Str([(38, 22), (64, 50), (38, 78)], 18)


def g_prev():
    return Str([(62, 22), (36, 50), (62, 78)], 18)


def g_up():
    return Union(Poly([(50, 16), (80, 48), (20, 48)], 5), RR(38, 40, 62, 84, 8))


def g_home():
    return Union(Poly([(50, 16), (86, 48), (14, 48)], 5), RR(24, 44, 76, 84, 6),
                 Hole(RR(42, 57, 58, 84.5, 5, 5, 0, 0)))


def gear_shape(cx, cy, r_body, r_tooth, n=8, tooth_w=15.0, r_hole=12.0):
    def f(g):
        out = circle(cx, cy, r_body + g)
        for i in range(n):
            a = 2 * math.pi * i / n
            t = rrect(cx - tooth_w / 2 - g, cy - r_tooth - g, cx + tooth_w / 2 + g, cy - r_body * 0.7, 4 + g)
            out += rotate(t, a, cx, cy)
        if r_hole > 0:
            out += hole(circle(cx, cy, max(0.5, r_hole - g)))
        return out
    return f


def g_gear():
    return gear_shape(50, 50, 27, 38, 8, 15, 11)


def g_question():
    pts = arc_pts(50, 36, 16, math.pi * 1.05, math.pi * 2.3) + [(50, 60)]
    return Union(Str(pts, 15), Circ(50, 78, 8.5))


def glyph_image(w, h, shape, colour=WHITE, box=100.0, fit=1.0, dy=0.0):
    im = Image(w, h)
    s = min(w, h) / box * fit
    ox, oy = (w - box * s) / 2, (h - box * s) / 2 + dy

    def T(c):
        return [[(x * s + ox, y * s + oy) for x, y in q] for q in c]
    m = im.mask(T(G(shape)))
    im.shadow(m, 0, 4.0 * s, 3.0 * s, "#0B1030", 0.22)
    im.comp(mask_shift(m, 0, 3.0 * s), Solid("#0B1030"), 0.22)
    c1 = col(colour)
    im.comp(m, V(oy + 10 * s, oy + 90 * s, c1, shade(c1, -0.1)))
    return im


GLYPHS = [("Back", g_back, "back arrow"), ("Skip", g_skip, "skip / fast-forward"), ("Play", g_play, "play triangle"),
          ("Close", g_close, "close cross"), ("Check", g_check, "checkmark"), ("Plus", g_plus, "plus"),
          ("Next", g_next, "next chevron"), ("Previous", g_prev, "previous chevron"), ("Up", g_up, "upgrade arrow"),
          ("Home", g_home, "home"), ("Gear", g_gear, "settings gear"), ("Question", g_question, "question mark")]

for _n, _f, _d in GLYPHS:
    reg("Icons/Glyphs/Glyph%s" % _n, 128, 128, "White %s glyph to lay over a coloured button." % _d,
        (lambda f: lambda: glyph_image(128, 128, f()))(_f))


def glyph_on_circle(colours, shape, fit=0.56):
    def fn():
        im = Image(200, 200)
        draw_circle_button(im, 100, 96, 84, colours, lip=12)
        s = 200 / 100.0 * fit
        ox = oy = (200 - 100 * s) / 2

        def T(c):
            return [[(x * s + ox, y * s + oy - 6) for x, y in q] for q in c]
        m = im.mask(T(G(shape)))
        im.comp(mask_shift(m, 0, 4), Solid("#0B1030"), 0.25)
        im.comp(m, V(oy, oy + 100 * s, WHITE, "#E8EEF6"))
        return im
    return fn


for _n, _c, _f, _d in (("Back", "Blue", g_back, "In-game back button."),
                       ("Home", "Blue", g_home, "Home button."),
                       ("Settings", "Blue", g_gear, "Home screen settings button."),
                       ("Close", "Red", g_close, "Close button of panels and popups."),
                       ("Next", "Orange", g_next, "Upgrade screen next-unit arrow."),
                       ("Previous", "Orange", g_prev, "Upgrade screen previous-unit arrow."),
                       ("Confirm", "Green", g_check, "Confirm / accept button."),
                       ("PlayRound", "Green", g_play, "Round play button.")):
    reg("UI/Buttons/Button%s" % _n, 200, 200, _d, glyph_on_circle(BUTTON_COLOURS[_c], _f()))


@sprite("UI/Buttons/ButtonSkip", 360, 180, "In-game skip button: fast-forward on orange with the rewarded-ad badge.")
def _skip_button():
    im = Image(360, 180)
    draw_button(im, 8, 34, 312, 170, 56, BUTTON_COLOURS["Orange"], lip=14, gloss_h=56, gloss_r=28)
    g = glyph_image(360, 180, g_skip(), fit=0.62, dy=-8)
    im.draw(g, -22, 14)
    art_ad_video(Art()).render(im, 1.05, 248, 0, outline=4, ink_w=1.5, shadow=0.3)
    return im


# --- Squad units -------------------------------------------------------------

def eyes(a, x1, x2, y, rx=3.4, ry=4.3):
    for x in (x1, x2):
        a.add(Ell(x, y, rx, ry), INK, line=False)
        a.add(Circ(x + rx * 0.35, y - ry * 0.38, rx * 0.38), WHITE, line=False)


def cop_head(a, cx=50.0, cy=0.0, k=1.0):
    """Police officer head with a peaked cap, centred on (cx, 50 + cy), scaled by k about (50, 50)."""
    b = Art()
    sk = V(33, 88, *SKIN)
    b.add(Circ(24, 60, 7), sk)
    b.add(Circ(76, 60, 7), sk)
    b.add(Ell(50, 61, 26, 26.5), sk)
    b.add(Circ(24, 60, 3.2), "#E7966A", line=False)
    b.add(Circ(76, 60, 3.2), "#E7966A", line=False)
    b.add(Circ(35, 70, 4.5), col("#FF7B7B", 0.35), line=False)
    b.add(Circ(65, 70, 4.5), col("#FF7B7B", 0.35), line=False)
    eyes(b, 41, 59, 62, 3.1, 4.0)
    b.add(Str([(35, 54.5), (45, 56.5)], 2.6), INK, line=False)
    b.add(Str([(65, 54.5), (55, 56.5)], 2.6), INK, line=False)
    b.add(Ell(50, 68, 3.4, 2.6), "#EE9E70", line=False)
    b.add(Str(arc_pts(50, 70, 7.5, 0.35 * math.pi, 0.65 * math.pi), 2.6), INK, line=False)
    crown = path([(23, 42), (16, 30)], quad_bez((16, 30), (6, 17), (30, 13), 10), quad_bez((30, 13), (50, 9), (70, 13), 10),
                 quad_bez((70, 13), (94, 17), (84, 30), 10), [(77, 42)])
    b.add(Poly(crown, 1.5), V(10, 42, *NAVY))
    b.add(Poly([(24, 17), (40, 13.5), (34, 22), (22, 24)], 1), col(WHITE, 0.35), line=False)
    b.add(RR(22, 36, 78, 46, 3), V(36, 46, "#1A2A60", "#101a3f"))
    for i in range(7):
        x = 22 + i * 8
        if i % 2 == 0:
            b.add(Static(rect(x, 38, x + 8, 44)), col(WHITE, 0.9), line=False, clip=RR(22, 36, 78, 46, 3))
    b.add(Poly(path([(24, 45)], quad_bez((24, 45), (50, 61), (76, 45), 16)), 0.8), V(44, 54, "#2A2F45", "#0C0F1C"))
    b.add(Str([(32, 48.5), (48, 51.5)], 1.8), col(WHITE, 0.35), line=False)
    b.add(Poly(star_pts(50, 26, 7.5, 3.6), 1.6), V(18, 34, *GOLD), lw=0.8)
    b.add(Circ(50, 26, 2.2), "#FFF6C0", line=False)
    xf_art(b, k, cx - 50, cy)
    a.extend(b)
    return a


def art_cop():
    return cop_head(Art(), cy=-2)


def art_dog():
    a = Art()
    brown = V(22, 88, "#D89A52", "#A8622B")
    dark = V(10, 50, "#7A4522", "#4E2A12")
    a.add(Poly([(24, 48), (25, 14), (46, 34)], 3), dark)
    a.add(Poly([(76, 48), (75, 14), (54, 34)], 3), dark)
    a.add(Poly([(28, 40), (29, 22), (40, 33)], 1.5), "#C98D70", line=False)
    a.add(Poly([(72, 40), (71, 22), (60, 33)], 1.5), "#C98D70", line=False)
    head = Ell(50, 56, 29, 27)
    a.add(head, brown)
    a.add(Ell(50, 38, 20, 12), col("#5A3216", 0.85), line=False, clip=head)
    a.add(Ell(39, 47, 4, 2.6), "#F2C080", line=False)
    a.add(Ell(61, 47, 4, 2.6), "#F2C080", line=False)
    eyes(a, 39, 61, 54, 3.5, 4.4)
    a.add(Ell(50, 71, 17, 13), V(58, 84, "#FBEBD0", "#EBCB9E"))
    a.add(Ell(53, 79.5, 5, 5.5), V(75, 85, "#FF8AA0", "#E8506E"))
    a.add(Str([(53, 76), (53, 83)], 1.2), col("#B83450", 0.8), line=False)
    a.add(Str(arc_pts(44, 73, 6, 0.1 * math.pi, 0.95 * math.pi), 2.2), INK, line=False)
    a.add(Str(arc_pts(56, 73, 6, 0.05 * math.pi, 0.9 * math.pi), 2.2), INK, line=False)
    a.add(Str([(50, 66), (50, 73)], 2.2), INK, line=False)
    a.add(Poly([(44.5, 62), (55.5, 62), (50, 68)], 2.8), V(58, 70, "#3B3F55", "#11131d"))
    a.add(Ell(48, 61.5, 2.4, 1.3), col(WHITE, 0.6), line=False)
    a.add(Poly(path([(28, 84)], quad_bez((28, 84), (50, 94), (72, 84), 12), [(72, 90)],
                    quad_bez((72, 90), (50, 100), (28, 90), 12)), 1), V(84, 96, "#3E7BEA", "#1F48A8"), lw=0.8)
    a.add(Circ(50, 95, 4.2), V(91, 99, *GOLD), lw=0.8)
    return a


def art_bear():
    a = Art()
    fur = V(22, 90, "#B07744", "#7A4A24")
    a.add(Circ(26, 28, 12), fur)
    a.add(Circ(74, 28, 12), fur)
    a.add(Circ(27, 29, 6.5), "#E0AE80", line=False)
    a.add(Circ(73, 29, 6.5), "#E0AE80", line=False)
    head = Ell(50, 57, 33, 30)
    a.add(head, fur)
    a.add(Ell(40, 38, 10, 6, -0.3), col(WHITE, 0.16), line=False, clip=head)
    eyes(a, 37, 63, 51, 3.6, 4.3)
    a.add(Str([(31, 43), (41, 46)], 2.8), INK, line=False)
    a.add(Str([(69, 43), (59, 46)], 2.8), INK, line=False)
    a.add(Ell(50, 69, 16, 12.5), V(58, 82, "#F1CFA4", "#DDAE7C"))
    a.add(Ell(50, 63, 7, 4.8), V(58, 68, "#3B3F55", "#11131d"))
    a.add(Ell(48, 61.8, 2.6, 1.3), col(WHITE, 0.6), line=False)
    a.add(Str([(50, 67), (50, 72)], 2.3), INK, line=False)
    a.add(Str(arc_pts(50, 67, 7, 0.25 * math.pi, 0.75 * math.pi), 2.3), INK, line=False)
    return a


def art_giant():
    a = Art()
    sk = V(20, 70, *SKIN)
    shirt = V(46, 96, *NAVY)
    a.add(RR(27, 49, 73, 96, 13), shirt)
    a.add(Str([(30, 60), (15, 55)], 15), sk)
    a.add(Str([(70, 60), (85, 55)], 15), sk)
    a.add(Str([(15, 56), (17, 31)], 13), sk)
    a.add(Str([(85, 56), (83, 31)], 13), sk)
    a.add(Circ(24, 50, 10), sk)
    a.add(Circ(76, 50, 10), sk)
    a.add(Ell(21, 47, 4, 2.5, -0.4), col(WHITE, 0.4), line=False)
    a.add(Ell(73, 47, 4, 2.5, -0.4), col(WHITE, 0.4), line=False)
    a.add(RR(9, 17, 25, 33, 7), sk)
    a.add(RR(75, 17, 91, 33, 7), sk)
    a.add(Str([(12, 22), (22, 22)], 1.3), col(INK, 0.6), line=False)
    a.add(Str([(78, 22), (88, 22)], 1.3), col(INK, 0.6), line=False)
    a.add(RR(42, 38, 58, 54, 5), sk)
    head = Ell(50, 31, 13, 15)
    a.add(head, sk)
    a.add(Ell(50, 18, 14, 7), "#4A2F1E", line=False, clip=head)
    a.add(Str([(42, 28), (48, 30)], 2.4), INK, line=False)
    a.add(Str([(58, 28), (52, 30)], 2.4), INK, line=False)
    a.add(Circ(45, 33, 1.8), INK, line=False)
    a.add(Circ(55, 33, 1.8), INK, line=False)
    a.add(Str([(45, 40), (55, 40)], 2.2), INK, line=False)
    a.add(Poly(star_pts(40, 64, 5.5, 2.7), 1.1), V(58, 70, *GOLD), lw=0.7)
    a.add(RR(27, 84, 73, 91, 2), "#15224F", line=False, clip=RR(27, 49, 73, 96, 13))
    a.add(RR(45, 83, 55, 92, 2), V(83, 92, *GOLD), lw=0.6)
    a.add(Str([(44, 53), (50, 60), (56, 53)], 2), col(WHITE, 0.35), line=False)
    return a


def art_shield():
    a = Art()
    body = RR(24, 8, 76, 93, 20, 20, 12, 12)
    a.add(body, Lin(24, 8, 76, 93, [(0, "#A6E6FF"), (0.55, "#55A8F5"), (1, "#2F6FD8")]))
    a.add(RR(32, 16, 68, 40, 6), col("#12307A", 0.55), line=False)
    a.add(Str([(36, 36), (46, 20)], 2.6), col(WHITE, 0.5), line=False)
    a.add(Static(rect(24, 56, 76, 68)), "#18203C", line=False, clip=body)
    a.add(Static(rect(24, 60.5, 76, 63.5)), "#FFD23F", line=False, clip=body)
    a.add(Poly([(29, 10), (44, 10), (29, 44)], 0), col(WHITE, 0.3), line=False, clip=body)
    a.add(Str(rrect(27.5, 11.5, 72.5, 89.5, 17, 17, 9, 9)[0], 1.6, closed=True), col(WHITE, 0.55), line=False)
    for x, y in ((31, 48), (69, 48), (31, 82), (69, 82)):
        a.add(Circ(x, y, 2.2), V(y - 2, y + 2, "#EEF3F8", "#8C99AA"), line=False)
    return a


def art_goose():
    a = Art()
    white = V(14, 92, "#FFFFFF", "#D5DCE6")
    orange = V(20, 44, "#FFC04A", "#F07A12")
    for x in (46, 64):
        a.add(Poly([(x - 2, 84), (x - 8, 93), (x + 8, 93), (x + 2, 84)], 1.5), V(84, 94, "#FFB03A", "#E8700E"))
    a.add(Poly([(78, 62), (92, 50), (88, 70)], 2), white)
    a.add(Ell(58, 72, 29, 18, -0.08), white)
    a.add(Str(cubic_bez((48, 70), (40, 62), (34, 50), (37, 36)), 17), white)
    a.add(Circ(38, 31, 13.5), white)
    a.add(Poly([(47, 34), (66, 39), (47, 42)], 1.5), orange)
    a.add(Poly([(46, 22), (70, 30), (48, 35)], 2), orange)
    a.add(Poly([(48, 35), (62, 37.5), (48, 39)], 0.5), "#5A1A0A", line=False)
    a.add(Circ(55, 28.5, 1.1), col("#8A3A06", 0.8), line=False)
    wing = Poly(path([(46, 66)], quad_bez((46, 66), (62, 56), (82, 64), 10), quad_bez((82, 64), (74, 82), (52, 80), 10)), 1)
    a.add(wing, V(58, 82, "#F0F3F7", "#BAC4D2"), lw=0.8)
    a.add(Circ(39, 26, 3.2), INK, line=False)
    a.add(Circ(40, 24.8, 1.1), WHITE, line=False)
    a.add(Str([(32, 19), (45, 23)], 3), INK, line=False)
    a.add(Ell(32, 36, 3, 2), col("#FF7B7B", 0.35), line=False)
    return a


UNITS = [("Cop", art_cop, "police officer"), ("Dog", art_dog, "police dog"), ("Giant", art_giant, "giant"),
         ("Bear", art_bear, "bear"), ("Shield", art_shield, "riot-shield officer"), ("Goose", art_goose, "goose")]

for _n, _f, _d in UNITS:
    reg("Units/%s" % _n, 224, 224, "Icon of the %s unit: spawn button, team card, upgrade showcase, skill picture." % _d,
        (lambda f: lambda: art_image(224, 224, f()))(_f))


# --- Weapons, vehicle and on-foot -------------------------------------------

def art_grenade():
    a = Art()
    body = Ell(50, 61, 24, 28)
    a.add(Str(path([(56, 30)], quad_bez((56, 30), (74, 28), (73, 52), 10)), 6.5), V(28, 54, "#E4E9EF", "#8C96A3"))
    a.add(RR(39, 25, 61, 37, 3), V(25, 37, "#DDE3EA", "#7E8895"))
    a.add(body, Rad(42, 50, 34, [(0, "#9CC25A"), (0.6, "#5E8530"), (1, "#3E5B1E")]))
    for y in (49, 61, 73):
        a.add(Str([(24, y), (76, y)], 2.4), "#34501A", line=False, clip=body)
    for x in (41, 59):
        a.add(Str(cubic_bez((x, 30), (x + (x - 50) * 0.5, 50), (x + (x - 50) * 0.5, 72), (x, 92)), 2.4), "#34501A",
              line=False, clip=body)
    a.add(Ell(40, 47, 7, 10, 0.5), col(WHITE, 0.3), line=False, clip=body)
    ring = Union(Circ(33, 22, 9), Hole(Circ(33, 22, 5.2)))
    a.add(ring, V(13, 31, "#FFE27A", "#E29A12"))
    a.add(Str([(40, 27), (44, 30)], 3), "#B8C0CA")
    return a


def art_missile():
    a = Art()
    parts = Art()
    flame = Poly(path([(24, 43)], quad_bez((24, 43), (8, 44), (4, 50), 8), quad_bez((4, 50), (8, 56), (24, 57), 8)), 1)
    parts.add(flame, Lin(4, 50, 26, 50, [(0, "#FFE66A"), (0.5, "#FF9A1E"), (1, "#FF5A1A")]))
    parts.add(Poly(path([(24, 46)], quad_bez((24, 46), (14, 47), (12, 50), 6), quad_bez((12, 50), (14, 53), (24, 54), 6)), 0),
              "#FFF6C0", line=False)
    parts.add(Poly([(26, 42), (18, 27), (38, 42)], 1.5), V(27, 42, "#FF6A5E", "#C9242A"))
    parts.add(Poly([(26, 58), (18, 73), (38, 58)], 1.5), V(58, 73, "#FF6A5E", "#C9242A"))
    body = RR(22, 41, 74, 59, 7)
    parts.add(body, V(41, 59, "#FFFFFF", "#A9B5C4"))
    parts.add(Static(rect(52, 40, 58, 60)), "#E8333A", line=False, clip=body)
    parts.add(Poly(path([(72, 41)], quad_bez((72, 41), (90, 42), (95, 50), 10), quad_bez((95, 50), (90, 58), (72, 59), 10)), 0.8),
              V(41, 59, "#FF7A6E", "#C9242A"))
    parts.add(Str([(28, 45.5), (68, 45.5)], 2), col(WHITE, 0.8), line=False)
    xf_art(parts, ang=-math.pi / 4)
    return a.extend(parts)


def saw_blade(cx=50, cy=50, r_out=41, r_in=33, n=16):
    pts = []
    d = 2 * math.pi / n
    for i in range(n):
        a = i * d
        pts.append((cx + r_in * math.cos(a), cy + r_in * math.sin(a)))
        pts.append((cx + r_out * math.cos(a + d * 0.72), cy + r_out * math.sin(a + d * 0.72)))
        pts.append((cx + (r_out - 4) * math.cos(a + d * 0.92), cy + (r_out - 4) * math.sin(a + d * 0.92)))
    return pts


def art_saw():
    a = Art()
    a.add(Poly(saw_blade(), 0.8), Lin(20, 15, 80, 85, [(0, "#FFFFFF"), (0.45, "#C3CCD6"), (1, "#6F7B8B")]))
    disc = Circ(50, 50, 28)
    a.add(disc, Rad(44, 42, 34, [(0, "#FFB35C"), (0.7, "#FF6A1A"), (1, "#D4440C")]))
    a.add(Union(Circ(50, 50, 21), Hole(Circ(50, 50, 19))), col("#8A2A00", 0.5), line=False)
    for i in range(4):
        ang = i * math.pi / 2 + math.pi / 4
        a.add(Circ(50 + 13 * math.cos(ang), 50 + 13 * math.sin(ang), 3.2), "#5A1E05", line=False)
    a.add(Circ(50, 50, 8.5), V(41, 59, "#6A7486", "#2A3140"))
    a.add(Poly(star_pts(50, 50, 4.2, 3.6, 6, 0), 0.2), "#C8D0DA", line=False)
    a.add(Poly(path(arc_pts(50, 50, 24, math.pi * 1.05, math.pi * 1.45), arc_pts(50, 50, 15, math.pi * 1.45, math.pi * 1.05)), 0),
          col(WHITE, 0.45), line=False)
    return a


def art_getout():
    a = Art()
    navy = V(30, 90, *NAVY)
    sk = V(10, 40, *SKIN)
    a.add(RR(12, 16, 44, 92, 5), V(16, 92, "#8FA4BF", "#5B6E88"))
    a.add(RR(17, 21, 39, 92, 3), V(21, 92, "#2C3A52", "#18223A"), line=False)
    a.add(Str([(53, 58), (44, 73), (38, 88)], 9), "#1A2A60")
    a.add(Str([(60, 58), (69, 72), (79, 80)], 9), "#1A2A60")
    a.add(Ell(34, 89, 7, 4), "#0F1220")
    a.add(Ell(82, 82, 6.5, 4, -0.6), "#0F1220")
    a.add(Str([(52, 40), (42, 50), (40, 60)], 8), navy)
    a.add(RR(46, 34, 68, 62, 8), navy)
    a.add(Str([(64, 40), (74, 50), (80, 44)], 8), navy)
    a.add(Circ(42, 61, 4.5), sk)
    a.add(Circ(81, 42, 4.5), sk)
    a.add(Poly(star_pts(53, 44, 3.6, 1.8), 0.7), V(40, 48, *GOLD), lw=0.5)
    a.add(Circ(58, 22, 10), sk)
    a.add(Poly(path([(47, 18)], quad_bez((47, 18), (46, 6), (60, 7), 8), quad_bez((60, 7), (72, 8), (70, 18), 8)), 1.2),
          V(7, 19, *NAVY))
    a.add(Poly([(48, 17), (71, 17), (75, 21), (50, 21)], 0.8), "#101a3f")
    a.add(Circ(62, 23, 1.6), INK, line=False)
    a.add(Poly([(82, 22), (94, 32), (82, 42)], 2), V(22, 42, "#9BF06A", "#2FA83A"))
    a.add(RR(72, 28, 84, 36, 2.5), V(28, 36, "#9BF06A", "#2FA83A"))
    return a


def police_car(a, dx=0.0, dy=0.0):
    b = Art()
    b.add(RR(30, 22, 52, 30, 3, 3, 0, 0), Lin(30, 0, 52, 0, [(0, "#FF5A5A"), (0.499, "#E0242A"), (0.5, "#3D8BFF"),
                                                               (1, "#1A52D6")]))
    b.add(Poly(path([(12, 62), (14, 48), (26, 46)], quad_bez((26, 46), (30, 30), (42, 30), 8),
                    [(58, 30)], quad_bez((58, 30), (70, 30), (78, 46), 8), [(90, 50), (92, 62)]), 3),
          V(28, 70, "#FFFFFF", "#D4DCE6"))
    b.add(Poly([(31, 46), (36, 35), (48, 35), (48, 46)], 1.2), V(34, 46, "#BFEAFF", "#5AA8E8"), lw=0.7)
    b.add(Poly([(52, 46), (52, 35), (63, 35), (72, 46)], 1.2), V(34, 46, "#BFEAFF", "#5AA8E8"), lw=0.7)
    body = Poly(path([(12, 62), (14, 48), (26, 46)], quad_bez((26, 46), (30, 30), (42, 30), 8),
                     [(58, 30)], quad_bez((58, 30), (70, 30), (78, 46), 8), [(90, 50), (92, 62)]), 3)
    b.add(Static(rect(0, 52, 100, 60)), "#1F47B8", line=False, clip=body)
    b.add(Static(rect(0, 62, 100, 70)), "#1B2450", line=False, clip=body)
    b.add(Circ(88, 54, 2.2), "#FFE66A", line=False)
    for x in (28, 74):
        b.add(Circ(x, 66, 9.5), V(57, 76, "#3A3F52", "#15171f"))
        b.add(Circ(x, 66, 4.5), V(62, 71, "#E8EDF3", "#98A3B1"), lw=0.6)
    xf_art(b, 1.0, dx, dy)
    return a.extend(b)


def art_police_car():
    return xf_art(police_car(Art()), 0.9)


def art_fast_vehicle():
    a = Art()
    for y, x0 in ((40, 10), (52, 8), (64, 12)):
        a.add(Str([(x0, y), (x0 + 14, y)], 4.5), V(y - 3, y + 3, "#9BE8FF", "#3C9EF0"), lw=0.7)
    return a.extend(xf_art(police_car(Art()), 0.8, 9, 0))


def art_fast_units():
    a = Art()
    for y, x0 in ((46, 4), (58, 2), (70, 6)):
        a.add(Str([(x0, y), (x0 + 14, y)], 4.5), V(y - 3, y + 3, "#9BE8FF", "#3C9EF0"), lw=0.7)
    shoe = Poly(path([(24, 74)], [(26, 50), (34, 30), (52, 30), (56, 46)], quad_bez((56, 46), (70, 52), (88, 58), 8),
                     quad_bez((88, 58), (96, 64), (92, 74), 6)), 2.5)
    a.add(shoe, V(28, 76, "#FF6A5E", "#C9242A"))
    a.add(RR(20, 70, 96, 82, 6), V(70, 82, "#FFFFFF", "#C9D2DE"))
    for i in range(3):
        a.add(Str([(40 + i * 6, 40 + i * 4), (50 + i * 6, 42 + i * 4)], 2.4), WHITE, line=False)
    a.add(Poly([(30, 40), (14, 20), (24, 22), (20, 12), (36, 30)], 2), V(12, 40, "#FFFFFF", "#D5DCE6"))
    return xf_art(a, 0.84, 3, 0)


# --- Currency, rewards, status ----------------------------------------------

def star_art(a, cx, cy, r, fill=GOLD, empty=False, bevel=True):
    s = Poly(star_pts(cx, cy, r, r * 0.48), r * 0.13)
    if empty:
        a.add(s, V(cy - r, cy + r, "#6C7893", "#434C63"))
        a.add(Poly(star_pts(cx, cy + r * 0.06, r * 0.62, r * 0.3), r * 0.08), col("#2A3146", 0.55), line=False)
        return a
    a.add(s, V(cy - r, cy + r * 0.8, *fill))
    if bevel:
        pts = star_pts(cx, cy, r * 1.2, r * 0.58)
        for i in range(10):
            p0, p1 = pts[i], pts[(i + 1) % 10]
            mx, my = (p0[0] + p1[0]) / 2 - cx, (p0[1] + p1[1]) / 2 - cy
            light = -(mx * -0.6 + my * -0.8) / (math.hypot(mx, my) or 1)
            c = col(WHITE, 0.28) if light < -0.05 else col("#B35C00", 0.22)
            if abs(light) < 0.3:
                c = col(WHITE, 0.1)
            a.add(Static([pos([(cx, cy), p0, p1])]), c, line=False, clip=s)
        a.add(Ell(cx - r * 0.22, cy - r * 0.32, r * 0.16, r * 0.1, -0.6), col(WHITE, 0.7), line=False)
    return a


def art_coin():
    a = Art()
    a.add(Ell(50, 53, 38, 38), V(15, 91, "#FFC83A", "#D98A05"))
    a.add(Ell(50, 50, 38, 37), V(12, 88, "#FFF08A", "#FFB81F"))
    a.add(Circ(50, 50, 29), V(21, 79, "#FFB81F", "#FFD54A"), line=False)
    a.add(Union(Circ(50, 50, 29.5), Hole(Circ(50, 50, 27))), col("#B86A00", 0.6), line=False)
    a.add(Poly(star_pts(50, 52, 17, 8), 1.8), "#C77700", line=False)
    a.add(Poly(star_pts(50, 50, 17, 8), 1.8), V(33, 66, "#FFF6B0", "#FFD23A"), line=False)
    a.add(Poly(path(arc_pts(50, 50, 33, math.pi * 1.05, math.pi * 1.5), arc_pts(50, 50, 29, math.pi * 1.5, math.pi * 1.05)), 0),
          col(WHITE, 0.65), line=False)
    return a


def art_gem():
    a = Art()
    top = [(20, 38), (34, 18), (66, 18), (80, 38)]
    outline = top + [(50, 86)]
    g = Poly(outline, 1.2)
    a.add(g, "#D82A86")
    facets = [([(34, 18), (50, 18), (42, 38), (20, 38)], "#FF8CC8"),
              ([(50, 18), (66, 18), (80, 38), (58, 38)], "#FF5AAE"),
              ([(42, 38), (50, 18), (58, 38)], "#FFB6DD"),
              ([(20, 38), (42, 38), (50, 86)], "#F04A9E"),
              ([(42, 38), (58, 38), (50, 86)], "#FF74B8"),
              ([(58, 38), (80, 38), (50, 86)], "#C41C74")]
    for pts, c in facets:
        a.add(Static([pos(pts)]), c, line=False, clip=g)
    a.add(Str([(20, 38), (80, 38)], 1.2), col("#7A0E45", 0.5), line=False, clip=g)
    a.add(Poly([(36, 22), (44, 22), (38, 34)], 0.5), col(WHITE, 0.75), line=False)
    a.add(Poly(star_pts(70, 24, 6, 1.6, 4, 0), 0.3), WHITE, line=False, sil=False)
    return a


def art_lock():
    a = Art()
    sh = path([(34, 48)], [(34, 34)], arc_pts(50, 34, 16, math.pi, 2 * math.pi), [(66, 48)])
    a.add(Str(sh, 9), V(16, 48, "#EEF2F7", "#8C97A6"))
    a.add(Str(arc_pts(50, 34, 16, math.pi * 1.15, math.pi * 1.45), 2.4), col(WHITE, 0.8), line=False)
    body = RR(23, 43, 77, 88, 10)
    a.add(body, V(43, 88, "#FFE76A", "#FFA51A"))
    a.add(RR(23, 43, 77, 50, 10, 10, 0, 0), col(WHITE, 0.35), line=False, clip=body)
    a.add(Union(Circ(50, 61, 6.5), Poly([(46.5, 63), (53.5, 63), (52, 77), (48, 77)], 1)), "#6B3A06", line=False)
    return a


def art_star_filled():
    return star_art(Art(), 50, 53, 42)


def art_star_empty():
    return star_art(Art(), 50, 53, 42, empty=True)


def art_check():
    a = Art()
    a.add(Str([(20, 52), (40, 72), (80, 28)], 19), V(28, 80, "#9BF06A", "#2FA83A"))
    a.add(Str([(24, 50), (40, 66)], 4), col(WHITE, 0.45), line=False)
    return a


def art_close():
    a = Art()
    a.add(Union(Str([(26, 26), (74, 74)], 19), Str([(74, 26), (26, 74)], 19)), V(20, 80, "#FF8474", "#D42A30"))
    return a


def art_ad_video(a=None, k=1.0, dx=0.0, dy=0.0):
    a = a or Art()
    b = Art()
    b.add(Str([(50, 26), (38, 11)], 3.4), "#5A6478")
    b.add(Str([(50, 26), (63, 13)], 3.4), "#5A6478")
    b.add(Circ(38, 11, 3.2), "#FF5A5A")
    b.add(Circ(63, 13, 3.2), "#FF5A5A")
    body = RR(12, 24, 88, 84, 14)
    b.add(body, V(24, 84, "#FFD652", "#FF8A1E"))
    b.add(RR(20, 32, 68, 76, 8), V(32, 76, "#6A4ED8", "#2D1A7A"))
    b.add(Poly([(38, 43), (54, 54), (38, 65)], 2.6), WHITE, line=False)
    b.add(Circ(78, 44, 4), V(40, 48, "#FFF0B0", "#E07A10"), lw=0.6)
    b.add(Circ(78, 60, 4), V(56, 64, "#FFF0B0", "#E07A10"), lw=0.6)
    b.add(RR(16, 27, 84, 40, 10, 10, 2, 2), col(WHITE, 0.3), line=False, clip=body)
    xf_art(b, k, dx, dy)
    return a.extend(b)


def art_team():
    a = Art()
    for cx, cy, k, shirt in ((27, 40, 0.8, ("#5C86E8", "#2B4CA8")), (73, 40, 0.8, ("#5C86E8", "#2B4CA8")),
                             (50, 46, 1.0, NAVY)):
        r = 13 * k
        a.add(Poly(path(arc_pts(cx, cy + 36 * k, 22 * k, math.pi, 2 * math.pi), [(cx + 22 * k, cy + 44 * k),
                                                                                 (cx - 22 * k, cy + 44 * k)]), 3 * k),
              V(cy + 14 * k, cy + 44 * k, *shirt))
        a.add(Circ(cx, cy, r), V(cy - r, cy + r, *SKIN))
        a.add(Poly(path([(cx - r * 1.05, cy - r * 0.2)], quad_bez((cx - r * 1.05, cy - r * 0.2), (cx - r * 1.1, cy - r * 1.5),
                                                                   (cx, cy - r * 1.45), 8),
                        quad_bez((cx, cy - r * 1.45), (cx + r * 1.1, cy - r * 1.5), (cx + r * 1.05, cy - r * 0.2), 8)), 1),
              V(cy - r * 1.5, cy, *NAVY))
        a.add(Poly(star_pts(cx, cy - r * 0.75, r * 0.3, r * 0.14), 0.3), "#FFD23F", line=False)
        a.add(Circ(cx - r * 0.35, cy + r * 0.25, r * 0.12), INK, line=False)
        a.add(Circ(cx + r * 0.35, cy + r * 0.25, r * 0.12), INK, line=False)
    return a


def art_upgrade():
    a = Art()
    arrow = Poly([(50, 14), (83, 47), (64, 47), (64, 86), (36, 86), (36, 47), (17, 47)], 4)
    a.add(arrow, V(12, 90, "#A6F56E", "#2FA83A"))
    a.add(Static([pos([(50, 10), (50, 92), (10, 92), (10, 48)])]), col(WHITE, 0.22), line=False, clip=arrow)
    a.add(Str([(30, 44), (48, 24)], 3), col(WHITE, 0.6), line=False)
    return a


def art_settings():
    a = Art()
    gear = gear_shape(50, 50, 28, 40, 8, 16, 12)
    a.add(gear, Lin(20, 15, 80, 85, [(0, "#E9EEF4"), (1, "#8794A6")]))
    a.add(Union(Circ(50, 50, 19), Hole(Circ(50, 50, 12))), col("#5E6B7E", 0.35), line=False)
    return a


def art_globe():
    a = Art()
    sphere = Circ(50, 50, 38)
    a.add(sphere, Rad(40, 38, 48, [(0, "#7FD8FF"), (0.6, "#2F8EF0"), (1, "#1A52B8")]))
    land = V(20, 80, "#8BE86A", "#32A83E")
    for shp in (Poly([(26, 28), (40, 22), (46, 32), (40, 44), (46, 52), (38, 62), (30, 56), (24, 44)], 3),
                Poly([(56, 26), (70, 26), (78, 36), (68, 42), (60, 38)], 3),
                Poly([(58, 54), (72, 50), (80, 60), (70, 74), (60, 70)], 3),
                Poly([(36, 74), (46, 72), (48, 82), (38, 84)], 2)):
        a.add(shp, land, line=False, clip=sphere)
    a.add(Union(Ell(50, 50, 16, 38), Hole(Ell(50, 50, 14, 36.5))), col(WHITE, 0.45), line=False, clip=sphere)
    a.add(Str([(12, 50), (88, 50)], 1.6), col(WHITE, 0.45), line=False, clip=sphere)
    a.add(Str(arc_pts(50, 128, 96, math.pi * 1.28, math.pi * 1.72), 1.6), col(WHITE, 0.45), line=False, clip=sphere)
    a.add(Str(arc_pts(50, -28, 96, math.pi * 0.28, math.pi * 0.72), 1.6), col(WHITE, 0.45), line=False, clip=sphere)
    a.add(Ell(38, 30, 12, 7, -0.6), col(WHITE, 0.45), line=False)
    return a


def shield_pts(cx=50, top=12, w=32, h=78):
    return path([(cx, top)], quad_bez((cx, top), (cx + w * 0.6, top + 8), (cx + w, top + 6), 8),
                cubic_bez((cx + w, top + 6), (cx + w, top + h * 0.55), (cx + w * 0.6, top + h * 0.85), (cx, top + h), 14),
                cubic_bez((cx, top + h), (cx - w * 0.6, top + h * 0.85), (cx - w, top + h * 0.55), (cx - w, top + 6), 14),
                quad_bez((cx - w, top + 6), (cx - w * 0.6, top + 8), (cx, top), 8))


def art_privacy():
    a = Art()
    s = Poly(shield_pts(), 2)
    a.add(s, V(10, 92, "#6FC8FF", "#1F5FD0"))
    a.add(Static([pos([(50, 8), (50, 94), (0, 94), (0, 8)])]), col(WHITE, 0.18), line=False, clip=s)
    a.add(Poly(shield_pts(50, 22, 22, 58), 1), col("#0E2F7A", 0.25), line=False)
    a.add(Str([(35, 50), (46, 61), (66, 39)], 8), WHITE, line=False)
    return a


def speaker(a, on=True):
    a.add(Poly([(16, 38), (30, 38), (48, 22), (48, 78), (30, 62), (16, 62)], 3), WHITE, line=False)
    if on:
        for r in (14, 26):
            a.add(Str(arc_pts(50, 50, r, -0.28 * math.pi, 0.28 * math.pi), 6), WHITE, line=False)
    return a


def music(a, on=True):
    a.add(Ell(32, 72, 10, 8, -0.35), WHITE, line=False)
    a.add(Ell(70, 64, 10, 8, -0.35), WHITE, line=False)
    a.add(Str([(40, 70), (40, 24)], 5.5), WHITE, line=False)
    a.add(Str([(78, 62), (78, 16)], 5.5), WHITE, line=False)
    a.add(Poly([(40, 22), (78, 14), (78, 26), (40, 34)], 1.5), WHITE, line=False)
    return a


def vibration(a, on=True):
    a.add(Union(RR(34, 16, 66, 84, 7), Hole(RR(39, 24, 61, 72, 2))), WHITE, line=False)
    a.add(Circ(50, 78, 2.6), WHITE, line=False)
    if on:
        for sgn in (-1, 1):
            x = 50 + sgn * 24
            a.add(Str([(x, 30), (x + sgn * 6, 38), (x, 46), (x + sgn * 6, 54), (x, 62), (x + sgn * 6, 70)], 4.5), WHITE,
                  line=False)
    return a


def toggle_button(colours, draw, on):
    def fn():
        im = Image(200, 200)
        draw_circle_button(im, 100, 96, 84, colours, lip=12)
        a = draw(Art(), on)
        if not on:
            a.add(Str([(18, 82), (82, 18)], 13), "#E8333A", line=False)
            a.add(Str([(18, 82), (82, 18)], 7), "#FF6A5E", line=False)
        s = 200 / 100.0 * 0.58
        o = (200 - 100 * s) / 2
        sil = [c for l in a.layers for c in G(l["shape"])]
        m = im.mask([[(x * s + o, y * s + o - 6) for x, y in c] for c in sil])
        im.comp(mask_shift(m, 0, 4), Solid("#0B1030"), 0.25)
        a.render(im, s, o, o - 6, outline=0, ink_w=0, shadow=0)
        return im
    return fn


# --- Markers and the tutorial hand ------------------------------------------

def art_hand():
    a = Art()
    sk = V(10, 90, "#FFE2C6", "#F4B488")
    parts = Art()
    parts.add(RR(38, 78, 80, 96, 5), V(78, 96, "#FFFFFF", "#C9D3E0"))
    parts.add(RR(40, 74, 78, 82, 3), V(74, 82, "#3F6BE0", "#1E3A96"))
    parts.add(Str([(45, 12), (45, 52)], 15), sk)
    parts.add(RR(36, 44, 80, 82, 15), sk)
    parts.add(Circ(58, 48, 8.5), sk)
    parts.add(Circ(70, 51, 8), sk)
    parts.add(Circ(79, 57, 6.5), sk, )
    parts.add(Str([(35, 72), (50, 62)], 13), sk)
    parts.add(Ell(45, 12, 4, 3.5), col(WHITE, 0.6), line=False)
    parts.add(Str([(58, 62), (66, 64)], 1.4), col("#B8704A", 0.7), line=False)
    parts.add(Str([(68, 63), (76, 66)], 1.4), col("#B8704A", 0.7), line=False)
    xf_art(parts, 0.9, 0, 4, -0.18)
    return a.extend(parts)


def art_crowd_marker():
    a = Art()
    parts = Art()
    parts.add(RR(45, 50, 55, 94, 3), V(50, 94, "#C98A4A", "#8A5426"))
    board = RR(14, 10, 86, 58, 7)
    parts.add(board, V(10, 58, "#FFF7D6", "#F2DC8E"))
    parts.add(Str([(50, 20), (50, 38)], 8.5), V(18, 40, "#FF6A5E", "#D42A30"), line=False)
    parts.add(Circ(50, 48, 4.8), V(43, 53, "#FF6A5E", "#D42A30"), line=False)
    parts.add(RR(14, 10, 86, 18, 7, 7, 0, 0), col(WHITE, 0.4), line=False, clip=board)
    xf_art(parts, ang=-0.12, cx=50, cy=60)
    return a.extend(parts)


def art_megaphone():
    a = Art()
    a.add(Str([(40, 56), (46, 76)], 8), "#33405A")
    a.add(RR(14, 38, 30, 62, 5), V(38, 62, "#5A6A86", "#2E3A52"))
    cone = Poly([(28, 40), (64, 20), (68, 20), (68, 80), (64, 80), (28, 60)], 2.5)
    a.add(cone, V(18, 82, "#FF8474", "#D42A30"))
    a.add(Ell(68, 50, 6, 30), V(20, 80, "#FFFFFF", "#C9D2DE"))
    a.add(Ell(68, 50, 3, 22), "#8A98AC", line=False)
    a.add(Poly([(32, 44), (62, 27), (62, 33), (32, 48)], 0.5), col(WHITE, 0.45), line=False, clip=cone)
    for r in (10, 20):
        a.add(Str(arc_pts(72, 50, r, -0.3 * math.pi, 0.3 * math.pi), 4.5), "#FFD23F")
    return a


def art_pickup():
    a = cop_head(Art(), cx=44, cy=-4, k=0.86)
    a.add(Circ(74, 74, 15), V(59, 89, "#9BF06A", "#2FA83A"))
    a.add(Union(Str([(74, 66), (74, 82)], 5.5), Str([(66, 74), (82, 74)], 5.5)), WHITE, line=False)
    return a


ICONS = [
    ("Icons/Grenade", art_grenade, 192, "Weapon button icon while driving the car (grenade); also its bonus offer."),
    ("Icons/Missile", art_missile, 192, "Weapon button icon while flying the helicopter (missile)."),
    ("Icons/Saw", art_saw, 192, "Saw button icon (circular saw blade); also its bonus offer."),
    ("Icons/GetOut", art_getout, 192, "On-foot button: the officer leaves (or boards) the vehicle."),
    ("Icons/PoliceCar", art_police_car, 192, "Police car (vehicle, re-board)."),
    ("Icons/BonusFastVehicle", art_fast_vehicle, 192, "Bonus offer icon: faster vehicle."),
    ("Icons/BonusFastUnits", art_fast_units, 192, "Bonus offer icon: faster squad units."),
    ("Icons/Coin", art_coin, 128, "Coin (wallet label, prices)."),
    ("Icons/Gem", art_gem, 160, "Gem / reward (chest rewards, hidden item)."),
    ("Icons/Lock", art_lock, 160, "Padlock on locked cards, skins and units."),
    ("Icons/StarFilled", art_star_filled, 128, "Star, earned."),
    ("Icons/StarEmpty", art_star_empty, 128, "Star, not earned."),
    ("Icons/Check", art_check, 128, "Green checkmark (done, added to team)."),
    ("Icons/Close", art_close, 128, "Red cross."),
    ("Icons/AdVideo", art_ad_video, 160, "Rewarded-ad badge: play triangle in a TV (skip, unlock, level-up, chests)."),
    ("Icons/Team", art_team, 192, "Home screen team button icon (three officers)."),
    ("Icons/Upgrade", art_upgrade, 160, "Home screen upgrades button icon and level-up button (green arrow)."),
    ("Icons/Settings", art_settings, 160, "Settings gear (metal)."),
    ("Icons/Globe", art_globe, 160, "Language choice."),
    ("Icons/Privacy", art_privacy, 160, "Data-privacy button and consent popup (shield with check)."),
    ("Icons/TutorialHand", art_hand, 240, "Tutorial hand; the fingertip is at about (95, 36) of the sprite (offset the picture by that much)."),
    ("Icons/CrowdMarker", art_crowd_marker, 160, "Crowd marker (protest sign) for the off-screen indicator."),
    ("Icons/Megaphone", art_megaphone, 160, "Crowd marker alternative (megaphone)."),
    ("Icons/PickupMarker", art_pickup, 160, "Road-pickup marker (officer with a plus) for the off-screen indicator."),
] + [("Icons/StarRate%s" % ("On" if on else "Off"), (lambda on: lambda: (star_art(Art(), 50, 52, 44) if on else
                                                                       star_art(Art(), 50, 52, 44, empty=True)))(on),
      176, "Rating prompt star, %s." % ("selected" if on else "not selected")) for on in (True, False)]

for _p, _f, _s, _d in ICONS:
    reg(_p, _s, _s, _d, (lambda f, s: lambda: art_image(s, s, f()))(_f, _s))

for _n, _draw in (("Sound", speaker), ("Music", music), ("Vibration", vibration)):
    for _on in (True, False):
        reg("Icons/%s%s" % (_n, "On" if _on else "Off"), 200, 200,
            "Settings switch: %s %s." % (_n.lower(), "on" if _on else "off"),
            toggle_button(BUTTON_COLOURS["Blue" if _on else "Grey"], _draw, _on))


def art_stat_speed():
    a = Art()
    a.add(Poly([(58, 8), (22, 56), (46, 56), (38, 92), (78, 40), (54, 40), (64, 8)], 2), V(8, 92, "#FFF27A", "#FFA81A"))
    a.add(Poly([(56, 14), (30, 50), (42, 50)], 0.5), col(WHITE, 0.5), line=False)
    return a


def art_stat_health():
    a = Art()
    heart = path(arc_pts(33, 36, 19, math.pi * 0.75, math.pi * 2.0), arc_pts(67, 36, 19, math.pi, math.pi * 2.25),
                 [(50, 88)])
    h = Poly(heart, 2)
    a.add(h, V(15, 90, "#FF8A8A", "#D61F3C"))
    a.add(Ell(32, 32, 9, 6, -0.6), col(WHITE, 0.6), line=False)
    return a


def art_stat_power():
    a = Art()
    pts = star_pts(50, 52, 44, 26, 10, -math.pi / 2 + 0.15)
    a.add(Poly(pts, 2), V(8, 96, "#FFB35C", "#F04A1A"))
    a.add(Poly(star_pts(50, 52, 26, 16, 10, -math.pi / 2 + 0.15), 1.5), V(26, 78, "#FFF6B0", "#FFD23A"), line=False)
    return a


for _p, _f, _s, _d in (("Icons/StatSpeed", art_stat_speed, 128, "Upgrade screen speed bar icon."),
                       ("Icons/StatHealth", art_stat_health, 128, "Upgrade screen health bar icon."),
                       ("Icons/StatPower", art_stat_power, 128, "Upgrade screen power bar icon.")):
    reg(_p, _s, _s, _d, (lambda f, s: lambda: art_image(s, s, f()))(_f, _s))


# --- Bars, badges, rings -----------------------------------------------------

@sprite("UI/CounterBadge", 128, 128, "Round red badge behind the unit counter (text drawn by the game).")
def _counter_badge():
    a = Art()
    a.add(Circ(50, 50, 38), V(12, 88, "#FF8474", "#D42A30"))
    a.add(Ell(50, 32, 26, 14), col(WHITE, 0.35), line=False)
    return art_image(128, 128, a, outline=5)


@sprite("UI/CounterPill", 200, 104, "Dark pill behind the reserve counter; stretch as a sliced image.",
        border=(52, 52, 52, 52))
def _counter_pill():
    im = Image(200, 104)
    sh = rrect(6, 6, 194, 98, 46)
    im.shadow(sh, 0, 4, 5, "#000000", 0.3)
    im.fill(sh, WHITE)
    inner = rrect(12, 12, 188, 92, 40)
    im.fill(inner, V(12, 92, col("#26345C", 0.92), col("#111A33", 0.92)))
    im.fill(inner, col(WHITE, 0.14), clip=inner, minus=move(inner, 0, 5))
    return im


@sprite("UI/ProgressBarBg", 128, 64, "Progress bar background; stretch as a sliced image.", border=(32, 32, 32, 32))
def _pbar_bg():
    im = Image(128, 64)
    sh = rrect(3, 3, 125, 61, 29)
    im.shadow(sh, 0, 2, 3, "#000000", 0.25)
    im.fill(sh, WHITE)
    inner = rrect(7, 7, 121, 57, 25)
    im.fill(inner, V(7, 57, "#17203D", "#2B3A63"))
    im.fill(inner, col("#000000", 0.35), clip=inner, minus=move(inner, 0, 5))
    return im


def _pbar_fill(c1, c2, edge):
    def fn():
        im = Image(128, 64)
        sh = rrect(9, 9, 119, 55, 23)
        im.fill(sh, V(9, 55, c1, c2))
        m = im.mask(sh)
        im.fill(sh, col(edge, 0.55), clip=m, minus=move(sh, 0, -4))
        im.fill(rrect(17, 12, 111, 28, 8), V(12, 28, col(WHITE, 0.6), col(WHITE, 0.15)), clip=m)
        return im
    return fn


for _n, _c1, _c2, _e in (("", "#A6F56E", "#2FB03A", "#1A6E22"), ("Yellow", "#FFF27A", "#FFAE1A", "#B06A00"),
                         ("Blue", "#8FE0FF", "#2B8EF2", "#14489A")):
    reg("UI/ProgressBarFill%s" % _n, 128, 64,
        "Progress bar fill%s, inset to sit inside ProgressBarBg; stretch as a sliced image." %
        ((" (" + _n.lower() + ")") if _n else ""), _pbar_fill(_c1, _c2, _e), border=(32, 32, 32, 32))


@sprite("UI/StatBarBg", 560, 48, "Upgrade screen stat bar background (speed, health, power).")
def _stat_bg():
    im = Image(560, 48)
    sh = rrect(3, 3, 557, 45, 21)
    im.shadow(sh, 0, 2, 3, "#000000", 0.25)
    im.fill(sh, WHITE)
    inner = rrect(7, 7, 553, 41, 17)
    im.fill(inner, V(7, 41, "#17203D", "#2B3A63"))
    im.fill(inner, col("#000000", 0.35), clip=inner, minus=move(inner, 0, 4))
    return im


def _stat_fill(c1, c2, edge, alpha=1.0):
    def fn():
        im = Image(560, 48)
        sh = rrect(9, 9, 551, 39, 15)
        im.fill(sh, V(9, 39, col(c1, alpha), col(c2, alpha)))
        m = im.mask(sh)
        im.fill(sh, col(edge, 0.5 * alpha), clip=m, minus=move(sh, 0, -3))
        im.fill(rrect(16, 11, 544, 22, 5), V(11, 22, col(WHITE, 0.55), col(WHITE, 0.12)), clip=m)
        return im
    return fn


reg("UI/StatBarFill", 560, 48, "Stat bar fill (use as a horizontally filled image over StatBarBg).",
    _stat_fill("#A6F56E", "#2FB03A", "#1A6E22"))
reg("UI/StatBarPreview", 560, 48, "Stat bar preview of the next level (blinks under the fill).",
    _stat_fill("#FFFFFF", "#DDE6F0", "#8A98AC", 0.9))


@sprite("UI/CooldownRing", 220, 220, "White ring for a radially filled cooldown on the weapon and saw buttons (tintable).")
def _cd_ring():
    im = Image(220, 220)
    ring = circle(110, 110, 104) + hole(circle(110, 110, 88))
    im.shadow(ring, 0, 3, 4, "#000000", 0.25)
    im.fill(ring, WHITE)
    return im


@sprite("UI/CooldownShade", 220, 220, "Dark disc laid over a round button while it cools down (radial fill).")
def _cd_shade():
    im = Image(220, 220)
    im.fill(circle(110, 110, 100), col("#0B1030", 0.55))
    return im


@sprite("UI/JoystickBase", 400, 400, "Virtual joystick base ring (radius 200 = knob travel at reference height).")
def _joy_base():
    im = Image(400, 400)
    im.fill(circle(200, 200, 184), Rad(200, 200, 184, [(0, col("#0B1530", 0.15)), (1, col("#0B1530", 0.45))]))
    ring = circle(200, 200, 189) + hole(circle(200, 200, 177))
    im.shadow(ring, 0, 3, 4, "#000000", 0.25)
    im.fill(ring, col(WHITE, 0.9))
    im.fill(circle(200, 200, 120) + hole(circle(200, 200, 116)), col(WHITE, 0.25))
    for i in range(4):
        tri = poly((200, 32), (226, 62), (174, 62))
        tri = dilate(tri, 4)
        im.fill(rotate(tri, i * math.pi / 2, 200, 200), col(WHITE, 0.7))
    return im


@sprite("UI/JoystickKnob", 180, 180, "Virtual joystick knob.")
def _joy_knob():
    a = Art()
    a.add(Circ(50, 50, 40), Rad(42, 36, 52, [(0, "#FFFFFF"), (0.55, "#D8E4F2"), (1, "#8EA3BE")]))
    a.add(Circ(50, 50, 26), Rad(50, 56, 30, [(0, "#C3D1E3"), (1, "#EEF3F9")]), line=False)
    a.add(Union(Circ(50, 50, 26), Hole(Circ(50, 50, 24.5))), col("#7F93AE", 0.6), line=False)
    a.add(Ell(40, 30, 14, 8, -0.5), col(WHITE, 0.8), line=False)
    return art_image(180, 180, a, outline=0, ink_w=2.0)


@sprite("UI/TapRing", 200, 200, "Tap ripple ring played under the tutorial hand on each press.")
def _tap_ring():
    im = Image(200, 200)
    im.fill(circle(100, 100, 92) + hole(circle(100, 100, 80)), col(WHITE, 0.95))
    im.fill(circle(100, 100, 64) + hole(circle(100, 100, 58)), col(WHITE, 0.6))
    im.fill(circle(100, 100, 80), col(WHITE, 0.18))
    return im


@sprite("UI/IndicatorArrow", 128, 128, "Off-screen indicator arrow, pointing right; white, tinted by the target colour.")
def _ind_arrow():
    a = Art()
    a.add(Poly([(22, 20), (86, 50), (22, 80), (36, 50)], 4), V(20, 80, "#FFFFFF", "#D3D9E2"))
    a.add(Poly([(24, 22), (84, 50), (36, 50)], 0), col(WHITE, 0.6), line=False, clip=Poly([(22, 20), (86, 50), (22, 80), (36, 50)], 4))
    return art_image(128, 128, a, outline=0, ink_w=3.0, shadow=0.35)


@sprite("UI/IndicatorBox", 128, 128, "Off-screen indicator box framing the target's sprite; white, tinted by the target colour.")
def _ind_box():
    a = Art()
    a.add(Union(RR(10, 10, 90, 90, 18), Hole(RR(20, 20, 80, 80, 10))), V(10, 90, "#FFFFFF", "#D3D9E2"))
    a.add(RR(20, 20, 80, 80, 10), col(WHITE, 0.22), line=False, sil=False)
    return art_image(128, 128, a, outline=0, ink_w=3.0, shadow=0.35)


@sprite("World/CrowdZone", 256, 256, "Ground marker of a crowd's zone, scaled to the zone's radius.")
def _crowd_zone():
    im = Image(256, 256)
    im.fill(circle(128, 128, 124), Rad(128, 128, 124, [(0, col("#FF3B30", 0.0)), (0.7, col("#FF3B30", 0.12)),
                                                       (1, col("#FF3B30", 0.4))]))
    im.fill(circle(128, 128, 126) + hole(circle(128, 128, 114)), col("#FF5A4E", 0.95))
    n = 24
    for i in range(n):
        a0 = 2 * math.pi * i / n
        arc = arc_pts(128, 128, 104, a0, a0 + math.pi / n * 0.9)
        im.fill(stroke(arc, 6), col(WHITE, 0.6))
    return im


@sprite("UI/ToggleOn", 200, 104, "Switch, on (consent popup).")
def _toggle_on():
    im = Image(200, 104)
    draw_button(im, 6, 6, 194, 96, 44, BUTTON_COLOURS["Green"], lip=8, shine=False)
    a = Art()
    a.add(Circ(150, 47, 34), Rad(140, 36, 44, [(0, "#FFFFFF"), (1, "#C9D3E0")]))
    a.render(im, 1, 0, 0, outline=0, ink_w=3, shadow=0.3, shadow_dy=3, shadow_blur=3)
    return im


@sprite("UI/ToggleOff", 200, 104, "Switch, off (consent popup).")
def _toggle_off():
    im = Image(200, 104)
    draw_button(im, 6, 6, 194, 96, 44, BUTTON_COLOURS["Grey"], lip=8, shine=False)
    a = Art()
    a.add(Circ(50, 47, 34), Rad(40, 36, 44, [(0, "#FFFFFF"), (1, "#C9D3E0")]))
    a.render(im, 1, 0, 0, outline=0, ink_w=3, shadow=0.3, shadow_dy=3, shadow_blur=3)
    return im


# --- Panels, cards, frames --------------------------------------------------

@sprite("UI/Panel", 240, 240, "Popup panel (settings, rating, consent, offers); stretch as a sliced image.",
        border=(72, 80, 72, 72))
def _panel():
    im = Image(240, 240)
    body = rrect(10, 8, 230, 226, 48)
    im.shadow(body, 0, 8, 10, "#0B1030", 0.4)
    im.fill(dilate(body, 2), "#163A8A")
    im.fill(body, V(8, 226, "#4C9BFF", "#2A63D6"))
    inner = rrect(22, 20, 218, 206, 36)
    im.fill(inner, V(20, 206, "#FFFFFF", "#E2ECF8"))
    im.fill(inner, col("#1A3F8F", 0.25), clip=inner, minus=move(inner, 0, 6))
    return im


@sprite("UI/PanelDark", 160, 160, "Translucent dark panel (in-game overlays, lists); stretch as a sliced image.",
        border=(48, 48, 48, 48))
def _panel_dark():
    im = Image(160, 160)
    body = rrect(4, 4, 156, 156, 40)
    im.fill(body, col("#0B1530", 0.72))
    im.fill(body + hole(rrect(8, 8, 152, 152, 36)), col(WHITE, 0.35))
    return im


@sprite("UI/UnitCard", 240, 300, "Team screen card background; stretch as a sliced image.", border=(64, 72, 64, 96))
def _unit_card():
    im = Image(240, 300)
    body = rrect(8, 6, 232, 288, 36)
    im.shadow(body, 0, 6, 8, "#0B1030", 0.35)
    im.fill(dilate(body, 2), "#163A8A")
    im.fill(body, V(6, 288, "#FFFFFF", "#DCE7F5"))
    bm = im.mask(body)
    im.fill(rect(0, 0, 240, 84), V(6, 84, "#79D8FF", "#2B8EF2"), clip=bm)
    im.fill(rect(0, 80, 240, 86), col("#1B5FC0", 0.9), clip=bm)
    im.fill(rrect(22, 12, 218, 44, 16), V(12, 44, col(WHITE, 0.5), col(WHITE, 0.05)), clip=bm)
    return im


@sprite("UI/TeamSlot", 240, 240, "Empty team slot (dashed frame with a plus).")
def _team_slot():
    im = Image(240, 240)
    body = rrect(12, 12, 228, 228, 40)
    im.fill(body, col("#0B1530", 0.35))
    ring = rrect(14, 14, 226, 226, 38)[0]
    # dashes along the perimeter
    per = [0.0]
    for i in range(1, len(ring) + 1):
        per.append(per[-1] + math.hypot(ring[i % len(ring)][0] - ring[i - 1][0], ring[i % len(ring)][1] - ring[i - 1][1]))
    L = per[-1]
    n = 20
    dash = L / n

    def at(d):
        d %= L
        for i in range(len(ring)):
            if per[i + 1] >= d:
                t = (d - per[i]) / ((per[i + 1] - per[i]) or 1)
                p0, p1 = ring[i], ring[(i + 1) % len(ring)]
                return (p0[0] + (p1[0] - p0[0]) * t, p0[1] + (p1[1] - p0[1]) * t)
        return ring[0]
    for k in range(n):
        pts = [at(k * dash + dash * 0.15 + j * dash * 0.55 / 8) for j in range(9)]
        im.fill(stroke(pts, 9), col(WHITE, 0.9))
    plus = stroke([(120, 84), (120, 156)], 20) + stroke([(84, 120), (156, 120)], 20)
    im.fill(plus, col(WHITE, 0.85))
    return im


@sprite("UI/SkinFrame", 240, 240, "Skin tile frame; light, tinted by the selected colour.", border=(56, 56, 56, 56))
def _skin_frame():
    im = Image(240, 240)
    ring = rrect(6, 6, 234, 234, 44) + hole(rrect(20, 20, 220, 220, 32))
    im.shadow(ring, 0, 4, 6, "#0B1030", 0.3)
    im.fill(ring, V(6, 234, "#FFFFFF", "#D5DEEA"))
    im.fill(rrect(6, 6, 234, 234, 44), col("#7A889B", 0.5), clip=ring, minus=rrect(8, 8, 232, 232, 42))
    return im


@sprite("UI/SkinTile", 240, 240, "Skin tile background behind a skin picture; stretch as a sliced image.",
        border=(56, 56, 56, 56))
def _skin_tile():
    im = Image(240, 240)
    body = rrect(16, 16, 224, 224, 34)
    im.fill(body, Rad(120, 90, 150, [(0, "#BFE9FF"), (1, "#4D9DF2")]))
    im.fill(body, col("#1B3F8F", 0.35), clip=body, minus=move(body, 0, 6))
    return im


@sprite("UI/SkinPlaceholder", 240, 240, "Placeholder picture of a skin that has no picture yet.")
def _skin_placeholder():
    im = _skin_tile()
    q = glyph_image(240, 240, g_question(), fit=0.62)
    im.draw(q, 0, 0)
    return im


@sprite("UI/LevelBanner", 300, 96, "Small ribbon on a team card showing its unlock level (text drawn by the game).")
def _level_banner():
    im = Image(300, 96)
    ribbon(im, 300, 96, 60, 4, ("#FFD652", "#FF9A1E", "#D0680C", "#8A4206"), tail=34, drop=12, notch=14)
    return im


# --- Banners, title, chest ---------------------------------------------------

def ribbon(im, W, H, band_h, bend, colours, tail=None, drop=None, notch=None, ink_w=None):
    """Ribbon banner across the image: curved band with folded, notched tails behind."""
    top, bottom, back, fold = colours
    tail = tail if tail is not None else W * 0.17
    drop = drop if drop is not None else band_h * 0.32
    notch = notch if notch is not None else tail * 0.35
    ink_w = ink_w if ink_w is not None else max(2.5, H * 0.018)
    x0, x1 = tail * 0.78 + ink_w * 2, W - tail * 0.78 - ink_w * 2
    ymid = H * 0.5 - drop * 0.5 + bend * 0.3
    n = 48

    def yc(x):
        t = (x - x0) / (x1 - x0)
        return ymid - bend * (1 - (2 * t - 1) ** 2)
    topline = [(x0 + (x1 - x0) * i / n, yc(x0 + (x1 - x0) * i / n) - band_h / 2) for i in range(n + 1)]
    botline = [(x, y + band_h) for x, y in topline]
    band = [pos(topline + botline[::-1])]
    e0 = yc(x0)
    e1 = yc(x1)
    th = band_h * 0.86
    lt = [pos([(x0 + tail * 0.55, e0 - th / 2 + drop), (x0 - tail * 0.78, e0 - th / 2 + drop),
               (x0 - tail * 0.78 + notch, e0 + drop), (x0 - tail * 0.78, e0 + th / 2 + drop),
               (x0 + tail * 0.55, e0 + th / 2 + drop)])]
    rt = [pos([(x1 + (x0 - px), py - e0 + e1) for px, py in lt[0]])]
    lf = [pos([(x0, e0 + band_h / 2), (x0 + tail * 0.55, e0 + th / 2 + drop), (x0 + tail * 0.55, e0 + band_h / 2)])]
    rf = [pos([(x1 + (x0 - px), py - e0 + e1) for px, py in lf[0]])]
    sil = band + lt + rt + lf + rf
    im.shadow(dilate(sil, ink_w), 0, H * 0.035, H * 0.03, "#0B1030", 0.35)
    im.fill(dilate(sil, ink_w), INK)
    for t in (lt, rt):
        im.fill(t, V(e0 - th / 2 + drop, e0 + th / 2 + drop, shade(back, 0.1), shade(back, -0.1)))
    im.fill(lf + rf, fold)
    im.fill(dilate(band, ink_w), INK)
    im.fill(band, V(ymid - bend - band_h / 2, ymid + band_h / 2, top, bottom))
    bm = im.mask(band)
    hl = [pos(topline + [(x, y + band_h * 0.38) for x, y in topline][::-1])]
    im.fill(hl, col(WHITE, 0.28), clip=bm)
    st = [(x, y + band_h * 0.12) for x, y in topline]
    sb = [(x, y + band_h * 0.88) for x, y in topline]
    for line in (st, sb):
        segs = len(line) - 1
        for i in range(0, segs, 2):
            im.fill(stroke(line[i:i + 2], max(2.0, band_h * 0.035)), col(WHITE, 0.45), clip=bm)
    return im


@sprite("UI/BannerWin", 1000, 320, "Win screen ribbon (title text drawn by the game).")
def _banner_win():
    im = Image(1000, 320)
    return ribbon(im, 1000, 320, 150, 34, ("#FFF07A", "#FFB21E", "#F08A12", "#9A4E06"), tail=170, drop=52, notch=52)


@sprite("UI/BannerLose", 1000, 320, "Lose screen ribbon (title text drawn by the game).")
def _banner_lose():
    im = Image(1000, 320)
    return ribbon(im, 1000, 320, 150, -30, ("#FF8A7E", "#D8343A", "#A8262C", "#5E1014"), tail=170, drop=52, notch=52)


@sprite("UI/WinRays", 768, 768, "Light rays turning behind the win banner.")
def _win_rays():
    im = Image(768, 768)
    c = 384
    rays = []
    n = 16
    for i in range(n):
        a0 = 2 * math.pi * i / n
        rays += [pos([(c, c)] + arc_pts(c, c, 400, a0, a0 + math.pi / n * 0.9, n=6))]
    im.fill(rays, Rad(c, c, 384, [(0, col("#FFF6B0", 0.9)), (0.45, col("#FFE36A", 0.45)), (1, col("#FFD23A", 0.0))]))
    im.fill(circle(c, c, 200), Rad(c, c, 200, [(0, col("#FFFFFF", 0.55)), (1, col("#FFF6B0", 0.0))]))
    return im


# Chunky rounded letters for the title, as stroke skeletons in a cell 100 high.
LETTER_W = 22


def letter(ch):
    h = LETTER_W / 2.0
    if ch == "S":
        top = arc_pts(33, 31, 21, -0.45, -1.5 * math.pi, ry=20)
        bot = arc_pts(33, 69, 21, -0.5 * math.pi, 0.5 * math.pi + 0.55 * math.pi, ry=20)
        return [path(top, bot)], 66
    if ch == "O":
        return [("closed", arc_pts(37, 50, 26, 0, 2 * math.pi, ry=39)[:-1])], 74
    if ch == "Q":
        return [("closed", arc_pts(37, 50, 26, 0, 2 * math.pi, ry=39)[:-1]), [(45, 70), (63, 90)]], 76
    if ch == "U":
        return [path([(h, h)], arc_pts(33, 60, 22, math.pi, 0, ry=29), [(55, h)])], 66
    if ch == "A":
        return [[(h, 100 - h), (38, h), (76 - h, 100 - h)], [(25, 66), (51, 66)]], 76
    if ch == "D":
        return [("closed", path([(h, h), (30, h)], arc_pts(30, 50, 30, -0.5 * math.pi, 0.5 * math.pi, ry=39),
                                [(h, 100 - h)]))], 72
    if ch == "P":
        return [path([(h, 100 - h), (h, h), (32, h)], arc_pts(32, 33, 21, -0.5 * math.pi, 0.5 * math.pi, ry=22),
                     [(h, 55)])], 66
    if ch == "R":
        return [path([(h, 100 - h), (h, h), (32, h)], arc_pts(32, 33, 21, -0.5 * math.pi, 0.5 * math.pi, ry=22),
                     [(h, 55)]), [(32, 55), (55, 100 - h)]], 67
    if ch == "T":
        return [[(h, h), (70 - h, h)], [(35, h), (35, 100 - h)]], 70
    if ch == "L":
        return [[(h, h), (h, 100 - h), (54, 100 - h)]], 58
    raise ValueError(ch)


def word_shape(text, x, y, k, gap=7, shear=-0.12):
    """Growable shape of a word set in the stroke letters, top-left at (x, y), cell height 100 * k."""
    strokes = []
    cx = 0.0
    for ch in text:
        lines, adv = letter(ch)
        for ln in lines:
            closed = isinstance(ln, tuple)
            pts = ln[1] if closed else ln
            strokes.append(([(cx + px, py) for px, py in pts], closed))
        cx += adv + gap
    width = (cx - gap) * k

    def f(g):
        out = []
        for pts, closed in strokes:
            out += stroke(pts, LETTER_W + 2 * g / k, closed)
        return [[(x + (px + (py - 50) * shear) * k, y + py * k) for px, py in c] for c in out]
    return f, width


def title_plate(im, W, H):
    x0, y0, x1, y1 = 50, 96, W - 50, H - 40
    plate = rrect(x0, y0, x1, y1, 80)
    im.shadow(plate, 0, 16, 18, "#0B1030", 0.45)
    im.fill(dilate(plate, 16), INK)
    im.fill(dilate(plate, 12), V(y0 - 12, y1 + 12, "#FFF07A", "#F59A12"))
    im.fill(dilate(plate, 2), INK)
    im.fill(plate, V(y0, y1, "#3F7BF0", "#14286E"))
    pm = im.mask(plate)
    # checkered police band near the bottom
    sq = 30
    by = y1 - 74
    for row in range(2):
        for i in range(int((x1 - x0) / sq) + 2):
            if (i + row) % 2 == 0:
                im.fill(rect(x0 + i * sq, by + row * sq, x0 + (i + 1) * sq, by + (row + 1) * sq), col(WHITE, 0.9), clip=pm)
    im.fill(rect(x0, by - 6, x1, by), col(WHITE, 0.9), clip=pm)
    im.fill(rrect(x0 + 40, y0 + 14, x1 - 40, y0 + 120, 60), V(y0, y0 + 120, col(WHITE, 0.35), col(WHITE, 0.0)), clip=pm)
    # light bar on top
    cx = W / 2
    bar = rrect(cx - 150, y0 - 78, cx + 150, y0 + 4, 34, 34, 10, 10)
    im.fill(dilate(bar, 10), Rad(cx, y0 - 40, 260, [(0, col("#FFFFFF", 0.5)), (1, col("#FFFFFF", 0.0))]))
    im.shadow(bar, 0, 8, 8, "#0B1030", 0.4)
    im.fill(dilate(bar, 5), INK)
    bmask = im.mask(bar)
    im.fill(rect(cx - 160, y0 - 90, cx, y0 + 10), V(y0 - 78, y0, "#FF7A6E", "#D4161E"), clip=bmask)
    im.fill(rect(cx, y0 - 90, cx + 160, y0 + 10), V(y0 - 78, y0, "#7FC4FF", "#1A52D6"), clip=bmask)
    im.fill(rect(cx - 5, y0 - 90, cx + 5, y0 + 10), INK, clip=bmask)
    im.fill(rrect(cx - 136, y0 - 70, cx + 136, y0 - 48, 12), col(WHITE, 0.45), clip=bmask)
    return im


@sprite("UI/TitlePlate", 1200, 640, "Home screen title plate (shape only; the game may draw the title on it).")
def _title_plate():
    return title_plate(Image(1200, 640), 1200, 640)


@sprite("UI/TitleLogo", 1200, 640, "Home screen title logo: \"SQUAD PATROL\" in chunky letters on the title plate.")
def _title_logo():
    W, H = 1200, 640
    im = title_plate(Image(W, H), W, H)
    k1, k2 = 1.78, 1.66
    w1 = word_shape("SQUAD", 0, 0, k1)[1]
    w2 = word_shape("PATROL", 0, 0, k2)[1]
    rows = [word_shape("SQUAD", (W - w1) / 2 + 6, 146, k1)[0], word_shape("PATROL", (W - w2) / 2 + 6, 326, k2)[0]]
    for f in rows:
        for d in range(14, 0, -2):
            im.fill(move(f(13), 0, d), "#0B1433")
        im.fill(f(13), INK)
        m = im.mask(f(0))
        bb = m.box
        im.comp(m, V(bb[1], bb[3], "#FFFFFF", "#FFF27A", "#FFB21E"))
        hl = mask_sub(m, mask_shift(m, 0, 7))
        im.comp(hl, Solid(WHITE), 0.8)
        lo = mask_sub(m, mask_shift(m, 0, -7))
        im.comp(lo, Solid("#C96A00"), 0.55)
    return im


def art_chest(opened):
    a = Art()
    wood = V(44, 90, "#C9834A", "#8A5226")
    gold = V(40, 90, *GOLD)
    if opened:
        lid = Poly([(16, 44), (84, 44), (92, 14), (8, 14)], 3)
        a.add(lid, V(12, 44, "#9A5C2C", "#6A3A18"))
        a.add(Poly([(22, 40), (78, 40), (84, 20), (16, 20)], 2), V(20, 40, "#4A2A12", "#2E180A"), line=False)
        a.add(Str([(12, 17), (88, 17)], 5), gold, line=False)
        a.add(Circ(50, 46, 44), Rad(50, 46, 44, [(0, col("#FFF6B0", 0.95)), (0.5, col("#FFE36A", 0.5)),
                                                 (1, col("#FFD23A", 0.0))]), line=False, sil=False)
        for x, y, r in ((30, 46, 7), (42, 43, 7.5), (56, 44, 7), (68, 47, 6.5), (49, 38, 6)):
            a.add(Circ(x, y, r), V(y - r, y + r, "#FFF08A", "#FFB81F"), lw=0.6)
            a.add(Circ(x, y, r * 0.55), col("#E8A10F", 0.6), line=False)
        a.add(Poly(star_pts(78, 26, 8, 2, 4, 0), 0.4), WHITE, line=False, sil=False)
        a.add(Poly(star_pts(24, 24, 6, 1.5, 4, 0), 0.4), WHITE, line=False, sil=False)
    body = RR(14, 48, 86, 90, 6)
    a.add(body, wood)
    for y in (62, 76):
        a.add(Str([(14, y), (86, y)], 1.6), col("#5A3216", 0.6), line=False, clip=body)
    if not opened:
        lid = Poly(path([(15, 52), (15, 36)], cubic_bez((15, 36), (15, 16), (85, 16), (85, 36)), [(85, 52)]), 1)
        a.add(lid, V(18, 52, "#D8925A", "#A0612E"))
        a.add(Str([(17, 34), (83, 34)], 1.6), col("#5A3216", 0.5), line=False, clip=lid)
        for x in (26, 74):
            a.add(Static(rect(x - 5, 10, x + 5, 95)), gold, line=True, lw=0.6, clip=Union(lid, body))
        a.add(RR(11, 46, 89, 55, 3), gold)
        a.add(RR(41, 46, 59, 66, 4), gold)
        a.add(Union(Circ(50, 54, 3.2), Poly([(48.5, 55), (51.5, 55), (51, 61), (49, 61)], 0.5)), "#5A3206", line=False)
        a.add(Ell(36, 25, 12, 4, -0.15), col(WHITE, 0.3), line=False)
    else:
        for x in (26, 74):
            a.add(Static(rect(x - 5, 46, x + 5, 95)), gold, line=True, lw=0.6, clip=body)
        a.add(RR(11, 46, 89, 54, 3), gold)
        a.add(RR(41, 50, 59, 66, 4), gold)
    return a


reg("UI/ChestClosed", 300, 300, "Chest room: closed chest (button picture; the 3D chest is separate).",
    lambda: art_image(300, 300, art_chest(False)))
reg("UI/ChestOpen", 300, 300, "Chest room: opened chest.", lambda: art_image(300, 300, art_chest(True)))


# --- Flags ("Sprites/I18n/" + language code) --------------------------------

FX0, FY0, FX1, FY1 = 8, 8, 152, 104  # flag area 144 x 96 (3:2) inside a 160 x 112 sprite
FW, FH = FX1 - FX0, FY1 - FY0


def _stripes(im, clip, colours, vertical=False, weights=None):
    n = len(colours)
    weights = weights or [1] * n
    tot = float(sum(weights))
    pos_ = 0.0
    for c, wgt in zip(colours, weights):
        a, b = pos_ / tot, (pos_ + wgt) / tot
        pos_ += wgt
        if vertical:
            r = rect(FX0 + FW * a - 0.01, FY0 - 2, FX0 + FW * b + 0.01, FY1 + 2)
        else:
            r = rect(FX0 - 2, FY0 + FH * a - 0.01, FX1 + 2, FY0 + FH * b + 0.01)
        im.fill(r, c, clip=clip)


def flag_en(im, m):
    im.fill(rect(0, 0, 160, 112), "#012169", clip=m)
    d = [(FX0 - 10, FY0 - 7), (FX1 + 10, FY1 + 7)]
    e = [(FX0 - 10, FY1 + 7), (FX1 + 10, FY0 - 7)]
    im.fill(stroke(d, FH * 0.2, cap="butt") + stroke(e, FH * 0.2, cap="butt"), WHITE, clip=m)
    im.fill(stroke(d, FH * 0.066, cap="butt") + stroke(e, FH * 0.066, cap="butt"), "#C8102E", clip=m)
    cx, cy = (FX0 + FX1) / 2, (FY0 + FY1) / 2
    im.fill(rect(cx - FH / 6, 0, cx + FH / 6, 112) + rect(0, cy - FH / 6, 160, cy + FH / 6), WHITE, clip=m)
    im.fill(rect(cx - FH / 10, 0, cx + FH / 10, 112) + rect(0, cy - FH / 10, 160, cy + FH / 10), "#C8102E", clip=m)


def flag_ja(im, m):
    im.fill(rect(0, 0, 160, 112), WHITE, clip=m)
    im.fill(circle((FX0 + FX1) / 2, (FY0 + FY1) / 2, FH * 0.3), "#BC002D", clip=m)


def flag_ko(im, m):
    im.fill(rect(0, 0, 160, 112), WHITE, clip=m)
    cx, cy, r = (FX0 + FX1) / 2, (FY0 + FY1) / 2, FH * 0.25
    ang = math.atan2(2, 3)
    red = [pos(arc_pts(cx, cy, r, math.pi, 2 * math.pi) + [(cx + r, cy)])]
    small_l = circle(cx - r / 2, cy, r / 2)
    small_r = circle(cx + r / 2, cy, r / 2)
    im.fill(rotate(circle(cx, cy, r), ang, cx, cy), "#0047A0", clip=m)
    rm = im.mask(rotate(red + small_r, ang, cx, cy))
    rm = mask_sub(rm, im.mask(rotate(small_l, ang, cx, cy)))
    im.comp(mask_mul(rm, m), Solid("#CD2E3A"))
    # trigrams: bars across each diagonal, at the four corners
    bl, bh, gap = FH * 0.25, FH * 1 / 24, FH * 1 / 48
    patterns = {0: (1, 1, 1), 1: (0, 1, 0), 2: (0, 0, 0), 3: (1, 0, 1)}
    dirs = [(-3, -2), (3, -2), (3, 2), (-3, 2)]
    for k, (dx, dy) in enumerate(dirs):
        L = math.hypot(dx, dy)
        ux, uy = dx / L, dy / L
        a = math.atan2(uy, ux)
        pat = patterns[k]
        for j, solidbar in enumerate(pat):
            dist = FH * 0.36 + j * (bh + gap)
            px, py = cx + ux * dist, cy + uy * dist
            if solidbar:
                bar = rect(-bh / 2, -bl / 2, bh / 2, bl / 2)
            else:
                bar = rect(-bh / 2, -bl / 2, bh / 2, -gap / 2) + rect(-bh / 2, gap / 2, bh / 2, bl / 2)
            im.fill(move(rotate(bar, a, 0, 0), px, py), "#111111", clip=m)


def flag_zh(im, m):
    im.fill(rect(0, 0, 160, 112), "#EE1C25", clip=m)
    u = FH / 20.0
    big = (FX0 + 5 * u, FY0 + 5 * u)
    im.fill(star(big[0], big[1], 3 * u, 3 * u * 0.382), "#FFFF00", clip=m)
    for gx, gy in ((10, 2), (12, 4), (12, 7), (10, 9)):
        x, y = FX0 + gx * u, FY0 + gy * u
        a = math.atan2(big[1] - y, big[0] - x)
        im.fill(star(x, y, u, u * 0.382, 5, a), "#FFFF00", clip=m)


def flag_tr(im, m):
    im.fill(rect(0, 0, 160, 112), "#E30A17", clip=m)
    g = FH
    cx, cy = FX0 + 0.5 * g, (FY0 + FY1) / 2
    cres = im.mask(circle(cx, cy, 0.25 * g))
    cres = mask_sub(cres, im.mask(circle(cx + 0.0625 * g, cy, 0.2 * g)))
    im.comp(mask_mul(cres, m), Solid(WHITE))
    im.fill(star(cx + 0.3 * g, cy, 0.125 * g, 0.125 * g * 0.382, 5, math.pi), WHITE, clip=m)


def flag_pt(im, m):
    _stripes(im, m, ["#006600", "#FF0000"], True, [2, 3])
    cx, cy = FX0 + FW * 0.4, (FY0 + FY1) / 2
    im.fill(circle(cx, cy, FH * 0.22) + hole(circle(cx, cy, FH * 0.16)), "#FFCC00", clip=m)
    im.fill(stroke([(cx - FH * 0.2, cy), (cx + FH * 0.2, cy)], 2.5), "#FFCC00", clip=m)
    sh = rrect(cx - FH * 0.1, cy - FH * 0.12, cx + FH * 0.1, cy + FH * 0.1, 2, 2, FH * 0.1, FH * 0.1)
    im.fill(sh, WHITE, clip=m)
    im.fill(sh + hole(rrect(cx - FH * 0.075, cy - FH * 0.095, cx + FH * 0.075, cy + FH * 0.075, 1, 1, FH * 0.075, FH * 0.075)),
            "#FF0000", clip=m)
    im.fill(rrect(cx - FH * 0.035, cy - FH * 0.06, cx + FH * 0.035, cy + FH * 0.03, 1.5), "#003399", clip=m)


def flag_cross(bg, fg, inner=None):
    def f(im, m):
        im.fill(rect(0, 0, 160, 112), bg, clip=m)
        cx, cy = FX0 + FW * 0.36, (FY0 + FY1) / 2
        t = FH * 0.2
        im.fill(rect(cx - t / 2, 0, cx + t / 2, 112) + rect(0, cy - t / 2, 160, cy + t / 2), fg, clip=m)
        if inner:
            t = FH * 0.1
            im.fill(rect(cx - t / 2, 0, cx + t / 2, 112) + rect(0, cy - t / 2, 160, cy + t / 2), inner, clip=m)
    return f


def flag_vi(im, m):
    im.fill(rect(0, 0, 160, 112), "#DA251D", clip=m)
    im.fill(star((FX0 + FX1) / 2, (FY0 + FY1) / 2, FH * 0.3, FH * 0.3 * 0.382), "#FFFF00", clip=m)


FLAGS = {
    "EN": ("English (United Kingdom flag)", flag_en),
    "FR": ("French", lambda im, m: _stripes(im, m, ["#0055A4", WHITE, "#EF4135"], True)),
    "DE": ("German", lambda im, m: _stripes(im, m, ["#000000", "#DD0000", "#FFCE00"])),
    "ES": ("Spanish (without the coat of arms)", lambda im, m: _stripes(im, m, ["#AA151B", "#F1BF00", "#AA151B"], False,
                                                                       [1, 2, 1])),
    "IT": ("Italian", lambda im, m: _stripes(im, m, ["#009246", WHITE, "#CE2B37"], True)),
    "PT": ("Portuguese (simplified arms)", flag_pt),
    "RU": ("Russian", lambda im, m: _stripes(im, m, [WHITE, "#0039A6", "#D52B1E"])),
    "JA": ("Japanese", flag_ja),
    "KO": ("Korean", flag_ko),
    "ZH": ("Chinese", flag_zh),
    "TR": ("Turkish", flag_tr),
    "NL": ("Dutch", lambda im, m: _stripes(im, m, ["#AE1C28", WHITE, "#21468B"])),
    "PL": ("Polish", lambda im, m: _stripes(im, m, [WHITE, "#DC143C"])),
    "ID": ("Indonesian", lambda im, m: _stripes(im, m, ["#FF0000", WHITE])),
    "UK": ("Ukrainian (language code UK)", lambda im, m: _stripes(im, m, ["#0057B7", "#FFD700"])),
    "SV": ("Swedish", flag_cross("#006AA7", "#FECC00")),
    "DA": ("Danish", flag_cross("#C8102E", WHITE)),
    "NO": ("Norwegian", flag_cross("#BA0C2F", WHITE, "#00205B")),
    "FI": ("Finnish", flag_cross(WHITE, "#002F6C")),
    "VI": ("Vietnamese", flag_vi),
    "TH": ("Thai", lambda im, m: _stripes(im, m, ["#A51931", "#F4F5F8", "#2D2A4A", "#F4F5F8", "#A51931"], False,
                                          [1, 1, 2, 1, 1])),
}


def flag_image(draw):
    im = Image(160, 112)
    shape = rrect(FX0, FY0, FX1, FY1, 14)
    im.shadow(shape, 0, 4, 4, "#0B1030", 0.35)
    im.fill(dilate(shape, 3), INK)
    m = im.mask(shape)
    draw(im, m)
    im.fill(rrect(FX0 + 8, FY0 + 4, FX1 - 8, FY0 + 34, 10), V(FY0, FY0 + 34, col(WHITE, 0.35), col(WHITE, 0.0)), clip=m)
    im.fill(shape, col(WHITE, 0.35), clip=m, minus=rrect(FX0 + 2, FY0 + 2, FX1 - 2, FY1 - 2, 12))
    return im


for _code, (_d, _f) in FLAGS.items():
    reg("I18n/" + _code, 160, 112, "Flag for the %s translation (language list, settings button)." % _d,
        (lambda f: lambda: flag_image(f))(_f))

LEFT_OUT += [
    "Flag for AR (Arabic): the usual choices carry script or detailed emblems; left for a hand-made picture.",
    "Flags whose emblems are too detailed to draw as simple shapes (e.g. HI India's wheel at size, "
    "Mexico, Brazil); ES and PT are simplified (no coat of arms / simplified arms).",
    "Per-unit upgrade pictures (`upgrade_1Sprite`, `upgrade_2Sprite` of each showcase) and per-skin pictures: "
    "scene data that depend on the 3D models; UI/SkinPlaceholder stands in for a skin without a picture.",
    "Skill pictures of the win screen: the unit icons under Units/ serve (the fill shows the picture filling up).",
    "Text: every label (PLAY, NEXT, NO THANKS, counts, prices) is drawn by the game with the shipped font; "
    "only the title logo has its letters drawn in.",
]


# --- Unit upgrades: the next upgrade of each unit ----------------------------
# The showcase models carry a gold chest badge from level 1 and red shoulder
# pads at level 2; each picture shows the unit with that part beside it.

def upgrade_badge():
    """Level 1: the gold chest badge with a star."""
    a = Art()
    shield = Poly(path([(56, 54), (86, 54)], quad_bez((86, 54), (88, 80), (71, 94), 10),
                       quad_bez((71, 94), (54, 80), (56, 54), 10)), 2.5)
    a.add(shield, V(54, 94, *GOLD), lw=1.2)
    a.add(Poly(star_pts(71, 70, 9, 4.2), 1.2), V(60, 80, "#FFFFFF", "#FFE9A0"), lw=0.6)
    a.add(Str([(61, 59), (66, 59)], 2.2), col(WHITE, 0.7), line=False)
    return a


def upgrade_pads():
    """Level 2: a pair of red shoulder pads with gold studs."""
    a = Art()
    for cx in (62, 82):
        dome = Poly(path([(cx - 10, 86)], quad_bez((cx - 10, 86), (cx - 11, 60), (cx, 58), 10),
                         quad_bez((cx, 58), (cx + 11, 60), (cx + 10, 86), 10)), 2)
        a.add(dome, V(58, 86, "#FF7A6E", "#C9242A"), lw=1.1)
        a.add(RR(cx - 10, 82, cx + 10, 90, 2.5), V(82, 90, *GOLD), lw=0.8)
        a.add(Circ(cx, 70, 2.6), V(67, 73, *GOLD), lw=0.6)
        a.add(Str([(cx - 5, 63), (cx - 2, 61)], 2), col(WHITE, 0.6), line=False)
    return a


def art_upgrade(unit_art, level):
    a = xf_art(unit_art(), 0.74, -12, -10)
    return a.extend(upgrade_badge() if level == 1 else upgrade_pads())


for _n, _f, _d in UNITS:
    reg("Upgrades/%s1" % _n, 224, 224, "Upgrade screen: the %s's first upgrade (gold badge), shown as the next upgrade." % _d,
        (lambda f: lambda: art_image(224, 224, art_upgrade(f, 1)))(_f))
    reg("Upgrades/%s2" % _n, 224, 224, "Upgrade screen: the %s's second upgrade (red shoulder pads), shown as the next upgrade." % _d,
        (lambda f: lambda: art_image(224, 224, art_upgrade(f, 2)))(_f))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
