#!/usr/bin/env bash
# Generates every sound clip the game plays into resources/Sounds, with sox (plus
# awk to draw pitch-gliding oscillators that sox's synth cannot):
#   Effects/  one-shot effects played by name through the sound manager
#   Vehicle/  seamless loops driven by the vehicles (siren, engines, tyre roll)
#   Musics/   the music loop
# Output is 16-bit mono PCM WAV, peaks at -3 dBFS. Runs are repeatable (sox -R
# fixes every random seed), so regenerating gives byte-identical files. Every clip
# is checked (format, length, level, no clipping, loops wrap without a click)
# before the three folders are replaced; they hold only what this script makes.
# Run from anywhere:
#   bash tools/gen_sounds.sh [--out RESOURCE_ROOT]
set -euo pipefail

OUT=
if [ "${1:-}" = "--out" ]; then OUT=$(realpath -m "$2"); fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v sox >/dev/null 2>&1; then
  echo "gen_sounds: sox not found; run scripts/install-deps.sh" >&2
  exit 1
fi

DEST=${OUT:-resources}/Sounds
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
STAGE=$TMP/out
FX=$STAGE/Effects
VEH=$STAGE/Vehicle
MUS=$STAGE/Musics
mkdir -p "$FX" "$VEH" "$MUS"

EFFECT_RATE=44100 # effects and loops
MUSIC_RATE=22050  # music: long, so half rate keeps it small
RATE=$EFFECT_RATE # rate of whatever is being made
FMT=(-b 16 -e signed-integer -c 1)
WORK=(-b 32 -e floating-point -c 1)

# ---------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------

# sox in repeatable mode; any warning (clipping above all) or failure stops the run.
sx() {
  local err=$TMP/sox.err
  if ! sox -R "$@" 2>"$err" || [ -s "$err" ]; then
    echo "gen_sounds: sox $*" >&2
    cat "$err" >&2
    exit 1
  fi
}

# src ARGS...: a sox pipe input synthesising from nothing at the current RATE,
# peak-normalised to -6 dBFS so that mix levels compare like with like.
src() { printf '|sox -R -r %s -c 1 -n -p %s gain -n -6' "$RATE" "$*"; }

# noise TYPE LEN OFFSET [EFFECTS...]: noise whose realisation depends on OFFSET
# (every repeatable run starts from the same seed, so variants skip ahead).
# Sources start 15 dB down so filters have headroom.
noise() {
  local type=$1 len=$2 off=$3
  shift 3
  src "synth $(calc "$len + $off") $type trim $off gain -15 $*"
}

# calc EXPR: floating-point arithmetic for recipe timings.
calc() { awk "BEGIN { printf \"%.6g\", $* }"; }

# clip OUT LEVEL SRC [LEVEL SRC]... [: EFFECTS...]
# Mixes the sources at their levels, runs the effects, then de-clicks both ends
# and normalises the peak to -3 dBFS.
clip() {
  local out=$1
  shift
  local ins=() n=0
  while [ $# -gt 0 ] && [ "$1" != ":" ]; do
    ins+=(-v "$1" "$2")
    shift 2
    n=$((n + 1))
  done
  [ $# -gt 0 ] && shift
  local m=()
  [ "$n" -gt 1 ] && m=(-m)
  sx "${m[@]}" "${ins[@]}" "${WORK[@]}" "$TMP/mix.wav" gain -6 "$@"
  sx "$TMP/mix.wav" "${FMT[@]}" -r "$RATE" "$out" fade t 0.002 -0 0.006 gain -n -3
}

# loop OUT PERIOD_SAMPLES LEVEL SRC [LEVEL SRC]... [: EFFECTS...]
# A seamless loop: every source must repeat exactly every PERIOD samples (tones
# with a whole number of cycles, white noise, or per outputs). Three periods go
# through the effects so filters settle; the middle one is kept, which therefore
# joins its own end without a click.
loop() {
  local out=$1 period=$2
  shift 2
  local ins=() n=0
  while [ $# -gt 0 ] && [ "$1" != ":" ]; do
    ins+=(-v "$1" "$2")
    shift 2
    n=$((n + 1))
  done
  [ $# -gt 0 ] && shift
  local m=()
  [ "$n" -gt 1 ] && m=(-m)
  sx "${m[@]}" "${ins[@]}" "${WORK[@]}" "$TMP/period.wav" trim 0 "${period}s"
  sx "$TMP/period.wav" "${WORK[@]}" "$TMP/loop.wav" repeat 2 gain -6 "$@" trim "${period}s" "${period}s"
  sx "$TMP/loop.wav" "${FMT[@]}" -r "$RATE" "$out" gain -n -3
}

# per PERIOD_SAMPLES SRC [EFFECTS...]: one loop source through its own effects,
# settled the same way as loop does, written to a temp file whose path is printed.
# SRC itself must be unfiltered (filter state would break the period) and its
# noise white (sox's pink and brown noise carry state too).
per() {
  local period=$1 in=$2
  shift 2
  local f
  f=$(mktemp "$TMP/per.XXXXXX")
  sx "$in" "${WORK[@]}" "$f.raw.wav" trim 0 "${period}s"
  sx "$f.raw.wav" "${WORK[@]}" "$f.wav" repeat 2 "$@" trim "${period}s" "${period}s" gain -n -6
  printf '%s' "$f.wav"
}

# band LEN OFFSET F1 F2 WIDTH [EFFECTS...]: a band of noise about WIDTH Hz wide
# whose centre sweeps exponentially from F1 to F2 (low noise ring-modulated by a
# swept sine) - the body of every whoosh and swish.
band() {
  local len=$1 off=$2 f1=$3 f2=$4 w=$5
  shift 5
  src "synth $(calc "$len + $off") whitenoise trim $off gain -15 lowpass $w lowpass $w synth $len sine amod $f1/$f2 $*"
}

# tone START LEN REL TYPE FREQ [EFFECTS...]: one note placed at START, with a
# 4 ms attack and a REL-second release that ends the note.
tone() {
  local start=$1 len=$2 rel=$3 type=$4 freq=$5
  shift 5
  src "synth $len $type $freq gain -15 $* fade q 0.004 $len $rel pad $start"
}

# osc WAVE LEN CONTOUR [VIBRATO]: draws an oscillator into a temp file (sox's
# text "dat" format) and prints its path. Pitch follows CONTOUR, "T:HZ T:HZ ...",
# gliding in log pitch between breakpoints; VIBRATO "RATE:CENTS:START" adds a sine
# vibrato that eases in over 0.15 s after START. WAVE is sine, tri, saw, pulse:DUTY
# or harm:A1,A2,... (sine partials); saw and pulse are band-limited (polyBLEP) so
# high glides do not alias.
osc() {
  local f
  f=$(mktemp "$TMP/osc.XXXXXX")
  awk -v rate="$RATE" -v wave="$1" -v len="$2" -v contour="$3" -v vib="${4:--}" '
    function blep(p, dt) {
      if (p < dt) { p /= dt; return p + p - p * p - 1 }
      if (p > 1 - dt) { p = (p - 1) / dt; return p * p + p + p + 1 }
      return 0
    }
    BEGIN {
      pi2 = 6.283185307179586; ln2 = 0.6931471805599453
      n = split(contour, a, " ")
      for (i = 1; i <= n; i++) { split(a[i], q, ":"); T[i] = q[1] + 0; L[i] = log(q[2] + 0) }
      vr = 0; vc = 0; vs = 0
      if (vib != "-") { split(vib, v, ":"); vr = v[1] + 0; vc = v[2] + 0; vs = v[3] + 0 }
      kind = wave; duty = 0.5; nh = 0; hs = 1
      if (index(wave, ":")) {
        split(wave, w, ":"); kind = w[1]
        if (kind == "pulse") duty = w[2] + 0
        else { nh = split(w[2], H, ","); hs = 0; for (j = 1; j <= nh; j++) hs += (H[j] < 0 ? -H[j] : H[j]) }
      }
      N = int(len * rate + 0.5)
      printf "; Sample Rate %d\n; Channels 1\n", rate
      k = 1; ph = 0
      for (s = 0; s < N; s++) {
        t = s / rate
        while (k < n - 1 && t >= T[k + 1]) k++
        if (n == 1 || t <= T[1]) lf = L[1]
        else if (t >= T[n]) lf = L[n]
        else lf = L[k] + (L[k + 1] - L[k]) * (t - T[k]) / (T[k + 1] - T[k])
        if (vc > 0 && t > vs) { d = t - vs; e = d < 0.15 ? d / 0.15 : 1; lf += e * vc / 1200 * ln2 * sin(pi2 * vr * d) }
        dt = exp(lf) / rate
        if (kind == "sine") y = sin(pi2 * ph)
        else if (kind == "tri") y = ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph
        else if (kind == "saw") y = 2 * ph - 1 - blep(ph, dt)
        else if (kind == "pulse") {
          p2 = ph - duty; if (p2 < 0) p2 += 1
          y = (ph < duty ? 1 : -1) + blep(ph, dt) - blep(p2, dt)
        } else { y = 0; for (j = 1; j <= nh; j++) y += H[j] * sin(pi2 * j * ph); y /= hs }
        printf "%.6f %.6f\n", t, 0.5 * y
        ph += dt; ph -= int(ph)
      }
    }' >"$f"
  printf '%s' "$f"
}

# vsrc WAVE LEN CONTOUR VIBRATO [EFFECTS...]: an osc as a sox pipe input, like src.
vsrc() {
  local f
  f=$(osc "$1" "$2" "$3" "$4")
  shift 4
  printf '|sox -R -t dat %s -p gain -15 %s gain -n -6' "$f" "$*"
}

# voice LEN F0_START F0_END F1 F2 F3 VIB_RATE VIB_CENTS [EFFECTS...]: a voiced
# vowel - buzzy source gliding from F0_START to F0_END with vibrato, shaped by
# three formant peaks (F1..F3) - used for the grunts and groans.
voice() {
  local len=$1 fa=$2 fb=$3 f1=$4 f2=$5 f3=$6 vr=$7 vc=$8
  shift 8
  vsrc saw "$len" "0:$fa $len:$fb" "$vr:$vc:0.04" gain -15 \
    "equalizer $f1 1.2q 16 equalizer $f2 1.8q 12 equalizer $f3 2.5q 8 lowpass 3800 highpass 70 $*"
}

# vtone START LEN REL WAVE CONTOUR VIBRATO [EFFECTS...]: tone with an osc source.
vtone() {
  local start=$1 len=$2 rel=$3
  shift 3
  vsrc "$1" "$len" "$2" "$3" "${@:4}" "fade q 0.004 $len $rel pad $start"
}

# ---------------------------------------------------------------------------
# Effects (Sounds/Effects): one-shots, 44.1 kHz
# ---------------------------------------------------------------------------

# Win: bright rising C-major arpeggio into a held, shimmering chord.
clip "$FX/Win.wav" \
  0.22 "$(tone 0.00 0.16 0.10 square C5 lowpass 5000)" \
  0.22 "$(tone 0.11 0.16 0.10 square E5 lowpass 5000)" \
  0.22 "$(tone 0.22 0.16 0.10 square G5 lowpass 5000)" \
  0.16 "$(tone 0.33 1.60 1.10 square C6 lowpass 4500 tremolo 6 30)" \
  0.12 "$(tone 0.33 1.60 1.10 square E5 lowpass 4000 tremolo 6 30)" \
  0.12 "$(tone 0.33 1.60 1.10 square G5 lowpass 4000 tremolo 6 30)" \
  0.14 "$(tone 0.33 1.60 1.10 triangle C4)" \
  0.08 "$(tone 0.50 0.12 0.10 sine C7)" \
  0.08 "$(tone 0.62 0.12 0.10 sine G7)" \
  0.06 "$(tone 0.74 0.16 0.14 sine C8)" \
  : reverb 30 50 40

# Lose: sad "wah wah wah waaah" - sagging trombone-like notes falling, the last one wobbling.
clip "$FX/Lose.wav" \
  0.3 "$(vtone 0.00 0.42 0.15 saw "0:392 0.12:392 0.37:383" - lowpass 1200 lowpass 2500)" \
  0.3 "$(vtone 0.48 0.42 0.15 saw "0:370 0.12:370 0.37:361.5" - lowpass 1200 lowpass 2500)" \
  0.3 "$(vtone 0.96 0.42 0.15 saw "0:349.2 0.12:349.2 0.37:341.3" - lowpass 1200 lowpass 2500)" \
  0.3 "$(vtone 1.44 1.00 0.45 saw "0:329.6 0.5:329.6 1.0:318" 5:35:0.2 lowpass 1100 lowpass 2500 tremolo 5 40)" \
  : equalizer 650 1q 5 reverb 20 50 30

# PickupCops: quick bright rising blips, like a coin pick-up.
clip "$FX/PickupCops.wav" \
  0.3 "$(tone 0.00 0.06 0.03 square E6 lowpass 7000)" \
  0.3 "$(tone 0.06 0.06 0.03 square B6 lowpass 7000)" \
  0.3 "$(tone 0.12 0.22 0.18 square E7 lowpass 8000)" \
  0.1 "$(tone 0.12 0.22 0.18 sine B7)"

# Explosion: sharp crack, noisy blast body, then a long low rumble under a falling boom.
clip "$FX/Explosion.wav" \
  0.35 "$(noise whitenoise 0.5 0 lowpass 6000 fade l 0.001 0.5 0.49)" \
  0.45 "$(noise pinknoise 1.1 0 lowpass 1500 fade t 0.004 1.1 1.05)" \
  0.8 "$(noise brownnoise 1.45 0 lowpass 220 fade t 0.02 1.45 1.3)" \
  0.5 "$(src synth 0.8 sine 65:28 gain -3 fade t 0.002 0.8 0.75)" \
  : overdrive 10 lowpass 6000 reverb 40 50 60

# Launch: a soft pop and an airy whoosh that sweeps upward and fades away.
clip "$FX/Launch.wav" \
  0.7 "$(band 0.8 0.3 350 2600 500 highpass 150 fade h 0.2 0.8 0.5)" \
  0.25 "$(noise pinknoise 0.7 0.7 lowpass 2500 highpass 200 fade h 0.15 0.7 0.45)" \
  0.4 "$(src synth 0.12 sine 120:55 gain -3 fade t 0.002 0.12 0.1)"

# LaunchMissile: ignition thump, then a rising rocket whoosh over a steady hiss and roar.
clip "$FX/LaunchMissile.wav" \
  0.5 "$(src synth 0.15 sine 90:40 gain -3 fade t 0.001 0.15 0.13)" \
  0.7 "$(band 1.3 1.1 250 3800 700 highpass 120 fade h 0.12 1.3 0.4)" \
  0.14 "$(noise whitenoise 1.3 2.4 highpass 5000 lowpass 11000 fade h 0.05 1.3 0.5)" \
  0.45 "$(noise brownnoise 1.2 3.7 lowpass 400 tremolo 31 40 fade h 0.03 1.2 0.6)"

# PushButton: a short plastic click - tick and damped knock on press, a softer tick on release.
clip "$FX/PushButton.wav" \
  0.5 "$(noise whitenoise 0.006 0 highpass 2500 fade t 0 0.006 0.005)" \
  0.6 "$(src synth 0.04 sine 1400:900 gain -3 fade t 0.001 0.04 0.038)" \
  0.3 "$(src synth 0.02 square 3100 gain -15 lowpass 6000 fade t 0.001 0.02 0.018)" \
  0.2 "$(noise whitenoise 0.005 0.2 highpass 3000 fade t 0 0.005 0.004 pad 0.075)" \
  0.25 "$(src synth 0.025 sine 1900:1500 gain -3 fade t 0.001 0.025 0.024 pad 0.075)"

# SaberDraw: a high swish as the blade leaves, ringing into a metallic "shing".
clip "$FX/SaberDraw.wav" \
  0.5 "$(band 0.4 0 1800 7000 1500 highpass 1000 fade h 0.22 0.4 0.16)" \
  0.22 "$(tone 0.15 0.95 0.9 sine 1730 tremolo 7 20)" \
  0.18 "$(tone 0.15 0.85 0.8 sine 2583 tremolo 9 25)" \
  0.15 "$(tone 0.15 0.7 0.66 sine 3881 tremolo 11 25)" \
  0.12 "$(tone 0.15 0.55 0.52 sine 5270)" \
  0.1 "$(tone 0.15 0.4 0.38 sine 7195)" \
  : highpass 600

# WeaponReady: a two-tone "ding-ding" bell, low note then high.
clip "$FX/WeaponReady.wav" \
  0.35 "$(tone 0.00 0.30 0.29 sine 1318)" \
  0.12 "$(tone 0.00 0.18 0.17 sine 3638)" \
  0.35 "$(tone 0.14 0.46 0.45 sine 1976)" \
  0.12 "$(tone 0.14 0.26 0.25 sine 5454)" \
  0.1 "$(tone 0.14 0.46 0.45 sine 988)"

# Punch1: a dull body blow - low falling thud with a short slap of noise.
clip "$FX/Punch1.wav" \
  0.7 "$(src synth 0.18 sine 140:45 gain -3 fade t 0.001 0.18 0.17)" \
  0.45 "$(noise pinknoise 0.04 0 lowpass 3000 fade t 0 0.04 0.038)" \
  0.3 "$(noise brownnoise 0.1 0 lowpass 600 fade t 0 0.1 0.09)" \
  : overdrive 6

# Punch2: a heavier, deeper hit with a sharper slap on top.
clip "$FX/Punch2.wav" \
  0.75 "$(src synth 0.24 sine 110:38 gain -3 fade t 0.001 0.24 0.23)" \
  0.4 "$(noise whitenoise 0.025 0.5 bandpass 1800 1q fade t 0 0.025 0.023)" \
  0.35 "$(noise brownnoise 0.12 0.5 lowpass 500 fade t 0 0.12 0.11)" \
  : overdrive 8

# Punch3: a quick snappy jab - higher knock with a crunchy edge.
clip "$FX/Punch3.wav" \
  0.65 "$(src synth 0.13 sine 180:65 gain -3 fade t 0.001 0.13 0.12)" \
  0.4 "$(noise pinknoise 0.05 1.0 lowpass 4500 fade t 0 0.05 0.048)" \
  0.25 "$(src synth 0.05 square 70 gain -15 lowpass 900 fade t 0 0.05 0.048)" \
  : overdrive 12

# Wolf1: a single gruff "woof" - a pitch arc through a chesty formant with breath noise.
clip "$FX/Wolf1.wav" \
  0.75 "$(vsrc saw 0.2 "0:420 0.03:500 0.17:315 0.2:300" - equalizer 900 1q 8 lowpass 3000 fade t 0.006 0.2 0.11)" \
  0.3 "$(noise pinknoise 0.2 0 bandpass 1100 1q fade t 0.004 0.2 0.12)" \
  : overdrive 14 lowpass 4000

# Wolf2: a double "ruff-ruff", the second bark lower and shorter.
clip "$FX/Wolf2.wav" \
  0.75 "$(vsrc saw 0.18 "0:470 0.03:540 0.15:315 0.18:300" - equalizer 1000 1q 8 lowpass 3000 fade t 0.005 0.18 0.1)" \
  0.3 "$(noise pinknoise 0.18 0.4 bandpass 1200 1q fade t 0.004 0.18 0.1)" \
  0.7 "$(vsrc saw 0.15 "0:400 0.03:460 0.13:270 0.15:260" - equalizer 900 1q 8 lowpass 3000 fade t 0.005 0.15 0.09 pad 0.26)" \
  0.28 "$(noise pinknoise 0.15 0.9 bandpass 1100 1q fade t 0.004 0.15 0.09 pad 0.26)" \
  : overdrive 14 lowpass 4000

# Wolf3: a howl - rising "ooo" that holds with a quaver and sinks away.
clip "$FX/Wolf3.wav" \
  0.8 "$(vsrc harm:1,0.35,0.12 1.45 "0:300 0.02:300 0.42:535 0.95:535 1.4:410" 5.5:25:0.45 lowpass 1800 fade q 0.25 1.45 0.5)" \
  0.08 "$(noise pinknoise 1.45 1.5 bandpass 900 1q fade q 0.3 1.45 0.6)" \
  : equalizer 650 1q 4 reverb 30 50 50

# Bear1: a low rumbling growl - two beating buzzes rattled at about 26 Hz.
clip "$FX/Bear1.wav" \
  0.5 "$(src synth 1.0 sawtooth 86:72 gain -15 tremolo 26 70)" \
  0.4 "$(src synth 1.0 square 89:74 gain -15 tremolo 26 70 lowpass 700)" \
  0.4 "$(noise brownnoise 1.0 0 lowpass 500 tremolo 26 60)" \
  : equalizer 300 1q 6 overdrive 18 lowpass 900 fade q 0.12 1.0 0.4

# Bear2: a bigger roar that swells up in pitch and falls back.
clip "$FX/Bear2.wav" \
  0.5 "$(vsrc saw 1.3 "0:110 0.05:110 0.4:147 0.65:147 1.2:93 1.3:92" - tremolo 33 60)" \
  0.3 "$(vsrc saw 1.3 "0:113 0.05:113 0.4:151 0.65:151 1.2:95.5 1.3:94.5" - tremolo 33 60)" \
  0.45 "$(noise pinknoise 1.3 1.0 lowpass 1400 tremolo 33 50)" \
  : equalizer 450 1q 6 overdrive 22 lowpass 1600 fade q 0.2 1.3 0.5

# Bear3: a grumbling double huff-growl, deep and short.
clip "$FX/Bear3.wav" \
  0.5 "$(src synth 0.4 sawtooth 70:62 gain -15 tremolo 21 75 fade q 0.06 0.4 0.2)" \
  0.3 "$(noise brownnoise 0.4 2.0 lowpass 600 tremolo 21 60 fade q 0.06 0.4 0.2)" \
  0.5 "$(src synth 0.5 sawtooth 76:60 gain -15 tremolo 23 75 fade q 0.06 0.5 0.3 pad 0.45)" \
  0.3 "$(noise brownnoise 0.5 2.6 lowpass 600 tremolo 23 60 fade q 0.06 0.5 0.3 pad 0.45)" \
  : equalizer 280 1q 6 overdrive 18 lowpass 800

# quack START LEN F0 OFFSET: one nasal duck "quack" - a narrow buzzy pulse that
# flicks up and drops, through a honking mid-range formant.
quack() {
  vsrc pulse:0.18 "$2" "0:$3 0.025:$(calc "$3 * 1.12") $(calc "$2 * 0.7"):$(calc "$3 * 0.8") $2:$(calc "$3 * 0.78")" - \
    "highpass 500 equalizer 1300 1q 9 equalizer 2500 1.5q 6 lowpass 4200 tremolo $((60 + $4)) 35" \
    "fade t 0.008 $2 $(calc "$2 * 0.35") pad $1"
}

# Duck1: a single quack.
clip "$FX/Duck1.wav" 0.9 "$(quack 0 0.2 520 0)"

# Duck2: "quack-quack", the second one lower.
clip "$FX/Duck2.wav" 0.8 "$(quack 0 0.18 540 0)" 0.8 "$(quack 0.25 0.2 470 7)"

# Duck3: a short, higher, startled quack.
clip "$FX/Duck3.wav" 0.9 "$(quack 0 0.14 640 12)"

# Duck4: a fast run of three quacks.
clip "$FX/Duck4.wav" 0.7 "$(quack 0 0.12 560 3)" 0.7 "$(quack 0.15 0.12 600 9)" 0.7 "$(quack 0.3 0.16 500 15)"

# DeathMan1: a short punched "ugh".
clip "$FX/DeathMan1.wav" \
  0.9 "$(voice 0.35 150 100 640 1190 2390 6 30 fade t 0.015 0.35 0.15)" \
  0.15 "$(noise pinknoise 0.35 0 bandpass 1500 1q lowpass 3500 fade t 0.01 0.35 0.2)"

# DeathMan2: a drawn-out "uhhh" groan with a creaky end.
clip "$FX/DeathMan2.wav" \
  0.9 "$(voice 0.65 130 82 620 1150 2400 5.5 35 tremolo 34 35 fade q 0.03 0.65 0.3)" \
  0.12 "$(noise pinknoise 0.65 0.6 bandpass 1400 1q lowpass 3500 fade q 0.03 0.65 0.3)"

# DeathMan3: a winded "oof".
clip "$FX/DeathMan3.wav" \
  0.8 "$(voice 0.3 170 118 450 800 2830 7 25 fade t 0.01 0.3 0.14)" \
  0.35 "$(noise pinknoise 0.32 1.2 bandpass 900 1q lowpass 3500 fade t 0.005 0.32 0.2)"

# DeathMan4: a pained "aaagh" falling away.
clip "$FX/DeathMan4.wav" \
  0.9 "$(voice 0.8 165 90 730 1090 2440 6.5 40 fade q 0.02 0.8 0.35)" \
  0.15 "$(noise pinknoise 0.8 1.8 bandpass 1600 1q lowpass 3500 fade q 0.02 0.8 0.35)"

# DeathMan5: a low throaty "urgh" with a gravelly rattle.
clip "$FX/DeathMan5.wav" \
  0.9 "$(voice 0.5 120 74 490 1350 1690 5 30 tremolo 29 45 fade t 0.02 0.5 0.22)" \
  0.12 "$(noise pinknoise 0.5 2.4 bandpass 1200 1q lowpass 3500 fade t 0.02 0.5 0.22)" \
  : overdrive 6

# DeathMan6: a two-part "oh-uhh".
clip "$FX/DeathMan6.wav" \
  0.8 "$(voice 0.2 152 140 450 800 2830 6 20 fade t 0.01 0.2 0.08)" \
  0.85 "$(voice 0.38 138 88 640 1190 2390 5.5 35 fade t 0.02 0.38 0.18 pad 0.24)" \
  0.12 "$(noise pinknoise 0.62 3.0 bandpass 1400 1q lowpass 3500 fade t 0.01 0.62 0.25)"

# DeathMan7: a sharp breath in, then a moaning "huuh".
clip "$FX/DeathMan7.wav" \
  0.35 "$(noise pinknoise 0.16 3.7 bandpass 1800 1.5q lowpass 3500 fade h 0.1 0.16 0.05)" \
  0.85 "$(voice 0.6 142 95 520 1100 2400 6 30 fade q 0.03 0.6 0.28 pad 0.18)" \
  0.15 "$(noise pinknoise 0.6 4.4 bandpass 1300 1q lowpass 3500 fade q 0.03 0.6 0.28 pad 0.18)"

# DeathMan8: a long, slow, dying groan.
clip "$FX/DeathMan8.wav" \
  0.9 "$(voice 1.05 118 68 460 820 2800 4.5 50 tremolo 26 30 fade q 0.05 1.05 0.5)" \
  0.12 "$(noise pinknoise 1.05 5.2 bandpass 1000 1q lowpass 3500 fade q 0.05 1.05 0.5)"

# DeathMan9: a cut-off "gah!".
clip "$FX/DeathMan9.wav" \
  0.9 "$(voice 0.4 185 112 760 1250 2500 7 30 fade t 0.005 0.4 0.16)" \
  0.2 "$(noise whitenoise 0.03 6.5 bandpass 2200 1q fade t 0 0.03 0.025)" \
  0.12 "$(noise pinknoise 0.4 6.7 bandpass 1700 1q lowpass 3500 fade t 0.005 0.4 0.16)"

# DeathMan10: a nasal "eugh" of disgust and pain.
clip "$FX/DeathMan10.wav" \
  0.9 "$(voice 0.55 146 96 530 1840 2480 6 35 fade q 0.02 0.55 0.25)" \
  0.12 "$(noise pinknoise 0.55 7.3 bandpass 2000 1q lowpass 3500 fade q 0.02 0.55 0.25)"

# screech LEN F OFFSET DRIFT: tyre squeal as two sources, one a line each: a
# whistling tone with a touch of octave whose pitch wobbles irregularly and sags
# DRIFT cents over the second half, and a tight band of noise around it.
screech() {
  local len=$1 f=$2 off=$3 drift=$4
  local contour
  contour=$(awk -v len="$len" -v f="$f" -v drift="$drift" -v off="$off" 'BEGIN {
    split("0 45 -35 25 -30 50 -20 35 -45 20 -25 40 -30 15 -40 30", c, " ")
    for (i = 0; (t = i * 0.06) < len; i++) {
      d = (t > len / 2) ? drift * (t - len / 2) / (len / 2) : 0
      printf "%s%.3f:%.2f", (i ? " " : ""), t, f * exp((c[(i + int(off * 10)) % 16 + 1] + d) / 1200 * log(2))
    }
  }')
  vsrc harm:1,0.3 "$len" "$contour" -
  echo
  src "synth $(calc "$len + $off") whitenoise trim $off gain -15 bandpass $f 5q bandpass $f 5q"
  echo
}

# Brake1: a sharp tyre screech, about 2.1 kHz, chattering as the tyres grab.
mapfile -t sq < <(screech 1.2 2100 0 -250)
clip "$FX/Brake1.wav" 0.7 "${sq[0]}" 0.45 "${sq[1]}" : tremolo 13 25 highpass 800 fade h 0.05 1.2 0.35

# Brake2: a longer, lower skid squeal that sags as the car slows.
mapfile -t sq < <(screech 1.4 1750 0.5 -450)
clip "$FX/Brake2.wav" 0.7 "${sq[0]}" 0.5 "${sq[1]}" : tremolo 9 30 highpass 700 fade h 0.08 1.4 0.45

# ---------------------------------------------------------------------------
# Vehicle loops (Sounds/Vehicle): seamless, 44.1 kHz
# ---------------------------------------------------------------------------

# Siren: police "wail" - a reedy tone sweeping 650-1450 Hz up and back every 2 s.
for k in 1 2 3 4 5 6; do
  # Built from its first six partials, so nothing aliases. Each linear sweep runs
  # a whole number of cycles (partial k averages k x 1050 Hz for 1 s), so the two
  # halves and the loop point join in phase.
  sx "$(src synth 1 sine $((650 * k)):$((1450 * k)))" "$(src synth 1 sine $((1450 * k)):$((650 * k)))" \
    "${WORK[@]}" "$TMP/siren$k.wav"
done
loop "$VEH/Siren.wav" 88200 \
  0.5 "$TMP/siren1.wav" 0.12 "$TMP/siren2.wav" 0.22 "$TMP/siren3.wav" \
  0.06 "$TMP/siren4.wav" 0.12 "$TMP/siren5.wav" 0.04 "$TMP/siren6.wav" \
  : overdrive 3 lowpass 6000

# CarEngine: a four-cylinder drone - 50 Hz firing pulses, 25 Hz crank, pulsing combustion noise.
loop "$VEH/CarEngine.wav" 44100 \
  0.5 "$(per 44100 "$(src synth 1 square 50 0 0 22)" gain -15 lowpass 600)" \
  0.3 "$(per 44100 "$(src synth 1 sawtooth 25)" gain -15 lowpass 400)" \
  0.25 "$(per 44100 "$(src synth 1 sawtooth 100)" gain -15 lowpass 900)" \
  0.35 "$(per 44100 "$(src synth 1 whitenoise synth 1 square amod 50 0 0 30)" gain -15 lowpass 300 lowpass 800)" \
  : equalizer 110 1q 5 overdrive 10 lowpass 2200 tremolo 5 12

# HeliRotor: two rotor blades slapping the air 12 times a second over turbine whine and tail buzz.
# One blade pass is 3675 samples (44100 / 12); each slap is 0.07 s = 3087 samples.
sx "$(noise pinknoise 0.07 0.2 lowpass 900 fade t 0.004 0.07 0.06)" "${WORK[@]}" "$TMP/blade_a.wav" \
  gain -n -6 pad 0 "$((3675 - 3087))s"
sx "$(noise pinknoise 0.07 0.9 lowpass 750 fade t 0.006 0.07 0.06)" "${WORK[@]}" "$TMP/blade_b.wav" \
  gain -n -7 pad 0 "$((3675 - 3087))s"
sx "$TMP/blade_a.wav" "$TMP/blade_b.wav" "${WORK[@]}" "$TMP/blades.wav" repeat 5
loop "$VEH/HeliRotor.wav" 44100 \
  0.8 "$TMP/blades.wav" \
  0.3 "$(per 44100 "$(src synth 1 sine 60 synth 1 square amod 12 0 0 35)" gain -15 lowpass 300)" \
  0.03 "$(src synth 1 sine 2350 synth 1 sine mix 4700)" \
  0.12 "$(per 44100 "$(src synth 1 sawtooth 84)" gain -15 lowpass 500)" \
  0.12 "$(per 44100 "$(src synth 1 whitenoise)" gain -15 lowpass 200 lowpass 600)" \
  : equalizer 90 1q 6 lowpass 6000

# TyreRoll: the hum of tyres rolling on tarmac (the ground sound under the car).
loop "$VEH/TyreRoll.wav" 44100 \
  0.6 "$(per 44100 "$(src synth 1 whitenoise)" gain -15 lowpass 150 lowpass 500 highpass 50)" \
  0.3 "$(per 44100 "$(src synth 1 whitenoise)" gain -15 lowpass 1200 lowpass 1800 highpass 300)" \
  : tremolo 7 15

# TyreScreech: a tyre sliding across tarmac - a squeal near 1.9 kHz over hiss,
# chattering 11 times a second (the tyre smoke's sound while a wheel skids).
loop "$VEH/TyreScreech.wav" 44100 \
  0.55 "$(per 44100 "$(src synth 1 whitenoise)" gain -15 bandpass 1900 6q bandpass 1900 6q)" \
  0.35 "$(src synth 1 sine 1900 synth 1 sine mix 3800)" \
  : tremolo 11 35 highpass 600

# ---------------------------------------------------------------------------
# Music (Sounds/Musics): an upbeat chiptune loop, 22.05 kHz
# ---------------------------------------------------------------------------
# 16 bars of 4/4 at 150 BPM = 25.6 s. Every part is a sequence of "NOTE:STEPS"
# tokens in sixteenths ("r" rests); each note is rendered once to exactly its
# length in samples, so parts line up sample for sample and the loop point falls
# on a bar line.

RATE=$MUSIC_RATE
STEP=2205 # one sixteenth at 150 BPM
BARS=16
TOTAL=$((BARS * 16 * STEP))

# mnote INSTRUMENT NOTE STEPS: path of the rendered note (made once, then reused).
mnote() {
  local inst=$1 note=$2 steps=$3
  local f="$TMP/note_${inst}_${note}_$steps.wav"
  if [ ! -e "$f" ]; then
    local slot=$((steps * STEP)) len fx
    case $inst:$note in
      # rest
      *:r) len=0 fx=() ;;
      # lead: square wave, a slight gap between notes for articulation
      lead:*)
        len=$((slot - 250))
        fx=(synth "${len}s" square "$note" gain -15 lowpass 4500 fade q 0.004 "${len}s" 0.04) ;;
      # bass: rounder square, short and bouncy
      bass:*)
        len=$((slot - 400))
        fx=(synth "${len}s" square "$note" gain -15 lowpass 900 fade q 0.003 "${len}s" 0.03) ;;
      # arp: thin 25% pulse, plucked
      arp:*)
        len=$((slot - 200))
        fx=(synth "${len}s" square "$note" 0 0 25 gain -15 lowpass 3500 fade l 0.002 "${len}s" "$((len - 100))s") ;;
      # kick: falling sine thump
      drum:K)
        len=1985
        fx=(synth "${len}s" sine 150:45 gain -6 fade t 0.001 "${len}s" 0.08) ;;
      # snare: noise crack over a short 180 Hz body
      drum:S)
        len=1985
        fx=(synth "${len}s" sine 180 gain -10 synth "${len}s" whitenoise mix gain -6 highpass 150 lowpass 7000
          fade t 0.001 "${len}s" 0.085) ;;
      # hi-hat: a tick of high noise
      drum:H)
        len=662
        fx=(synth "${len}s" whitenoise gain -10 highpass 7000 fade t 0.001 "${len}s" 0.028) ;;
      *) echo "gen_sounds: unknown note $inst:$note" >&2; exit 1 ;;
    esac
    if [ "$len" -eq 0 ]; then
      sx -r "$RATE" -c 1 -n "${WORK[@]}" "$f" trim 0 "${slot}s"
    else
      sx -r "$RATE" -c 1 -n "${WORK[@]}" "$f" "${fx[@]}" pad 0 "$((slot - len))s"
    fi
  fi
  printf '%s\n' "$f"
}

# part OUT INSTRUMENT TOKENS...: concatenates the notes; checks the part fills the loop.
part() {
  local out=$1 inst=$2
  shift 2
  local files=() tok steps=0
  for tok in "$@"; do
    files+=("$(mnote "$inst" "${tok%%:*}" "${tok##*:}")")
    steps=$((steps + ${tok##*:}))
  done
  if [ "$steps" -ne $((BARS * 16)) ]; then
    echo "gen_sounds: $inst part is $steps sixteenths, wants $((BARS * 16))" >&2
    exit 1
  fi
  sx "${files[@]}" "${WORK[@]}" "$out"
}

# drums OUT PATTERN...: one 16-character pattern per bar, "." for silence.
drums() {
  local out=$1
  shift
  local toks=() bar i c
  for bar in "$@"; do
    for ((i = 0; i < 16; i++)); do
      c=${bar:i:1}
      [ "$c" = . ] && c=r
      toks+=("$c:1")
    done
  done
  part "$out" drum "${toks[@]}"
}

# Chords, one a bar: C Am F G C Am F G | F G Em Am F G C G
CHORDS=(C Am F G C Am F G F G Em Am F G C G)
declare -A BASS_LO=([C]=C2 [Am]=A1 [F]=F1 [G]=G1 [Em]=E2)
declare -A BASS_HI=([C]=C3 [Am]=A2 [F]=F2 [G]=G2 [Em]=E3)
declare -A ARP=([C]="C4 E4 G4 C5" [Am]="A3 C4 E4 A4" [F]="F3 A3 C4 F4" [G]="G3 B3 D4 G4" [Em]="E3 G3 B3 E4")

bass=() arp=()
for ch in "${CHORDS[@]}"; do
  for i in 1 2 3 4; do bass+=("${BASS_LO[$ch]}:2" "${BASS_HI[$ch]}:2"); done
  for i in 1 2 3 4; do for n in ${ARP[$ch]}; do arp+=("$n:1"); done; done
done

lead=(
  E5:2 G5:2 C6:2 G5:2 E5:2 G5:2 C6:4
  A5:2 C6:2 E6:2 C6:2 A5:3 G5:1 A5:4
  F5:2 A5:2 C6:2 A5:2 F5:2 A5:2 C6:2 D6:2
  B5:4 A5:2 G5:2 D5:4 r:4
  E5:2 G5:2 C6:2 E6:2 D6:2 C6:2 G5:4
  A5:2 B5:2 C6:2 E6:2 D6:4 C6:2 B5:2
  A5:2 C6:2 F6:4 E6:2 D6:2 C6:4
  D6:3 C6:1 B5:2 G5:2 B5:4 D6:4
  C6:4 A5:2 C6:2 F6:4 C6:4
  D6:4 B5:2 D6:2 G6:4 D6:4
  E6:2 D6:2 B5:2 G5:2 E5:4 G5:4
  A5:2 C6:2 E6:2 A6:2 G6:4 E6:4
  F6:2 E6:2 D6:2 C6:2 A5:4 C6:4
  D6:2 E6:2 F6:2 D6:2 B5:4 G5:4
  C6:2 E6:2 G6:2 E6:2 C6:4 G5:4
  B5:2 D6:2 G6:4 F6:2 D6:2 B5:2 G5:2
)

KICK="K.......K.K....."
KICK_FILL="K.......K...K.K."
SNARE="....S.......S..."
SNARE_FILL="....S.......S.SS"
HATS="H.H.H.H.H.H.H.H."
kick=() snare=() hats=()
for bar in $(seq 1 "$BARS"); do
  if [ $((bar % 8)) -eq 0 ]; then kick+=("$KICK_FILL"); snare+=("$SNARE_FILL")
  else kick+=("$KICK"); snare+=("$SNARE"); fi
  hats+=("$HATS")
done

part "$TMP/m_lead.wav" lead "${lead[@]}"
part "$TMP/m_bass.wav" bass "${bass[@]}"
part "$TMP/m_arp.wav" arp "${arp[@]}"
drums "$TMP/m_kick.wav" "${kick[@]}"
drums "$TMP/m_snare.wav" "${snare[@]}"
drums "$TMP/m_hats.wav" "${hats[@]}"

# Music: bright square lead over bouncing bass, chord arpeggios and a kick-snare-hat beat.
# The lead's dotted-eighth echo wraps round the loop point: two passes, keep the second.
sx "$TMP/m_lead.wav" "${WORK[@]}" "$TMP/m_lead_echo.wav" repeat 1 \
  echo 0.8 0.7 300 0.25 trim "${TOTAL}s" "${TOTAL}s"
sx -m -v 0.9 "$TMP/m_lead_echo.wav" -v 0.9 "$TMP/m_bass.wav" -v 0.45 "$TMP/m_arp.wav" \
  -v 0.8 "$TMP/m_kick.wav" -v 0.5 "$TMP/m_snare.wav" -v 0.25 "$TMP/m_hats.wav" \
  "${WORK[@]}" "$TMP/m_mix.wav"
sx "$TMP/m_mix.wav" "${FMT[@]}" -r "$RATE" "$MUS/Music.wav" gain -n -3

# @@RECIPES-END@@

# ---------------------------------------------------------------------------
# Check every clip, then move them into place
# ---------------------------------------------------------------------------

# check FILE RATE MIN_SECONDS MAX_SECONDS: format, length, level and no clipping.
check() {
  local f=$1 rate=$2 min=$3 max=$4
  local r c b e d
  r=$(sox --i -r "$f"); c=$(sox --i -c "$f"); b=$(sox --i -b "$f"); e=$(sox --i -e "$f")
  d=$(sox --i -D "$f")
  local stat
  stat=$(sox "$f" -n stat 2>&1)
  local maxa mina rms
  maxa=$(awk '/^Maximum amplitude/ { print $3 }' <<<"$stat")
  mina=$(awk '/^Minimum amplitude/ { print $3 }' <<<"$stat")
  rms=$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stat")
  local bad
  bad=$(awk -v r="$r" -v c="$c" -v b="$b" -v e="$e" -v d="$d" -v want="$rate" \
    -v lo="$min" -v hi="$max" -v mx="$maxa" -v mn="$mina" -v rms="$rms" 'BEGIN {
      pk = (mx > -mn) ? mx : -mn
      if (r != want) print "rate " r
      if (c != 1) print "channels " c
      if (b != 16 || e != "Signed Integer PCM") print "encoding " b " " e
      if (d < lo || d > hi) print "length " d
      if (pk < 0.6 || pk > 0.75) print "peak " pk
      if (rms < 0.01) print "near silent, rms " rms
    }')
  if [ -n "$bad" ]; then
    echo "gen_sounds: $f fails checks: $bad" >&2
    exit 1
  fi
  printf '%-34s %5s Hz %6.3f s  peak %6.2f dBFS  rms %6.2f dBFS\n' "${f#"$STAGE"/}" "$r" "$d" \
    "$(calc "20 * log(($maxa > -($mina)) ? $maxa : -($mina)) / log(10)")" "$(calc "20 * log($rms) / log(10)")"
}

# seam FILE: a loop must wrap from its last sample to its first no more sharply
# than it bends anywhere inside (second differences), i.e. without a click.
seam() {
  local res
  res=$(sox "$1" -t dat - | awk 'NR > 2 { x[n++] = $2 }
    END {
      m = 0
      for (i = 1; i < n - 1; i++) { d = x[i + 1] - 2 * x[i] + x[i - 1]; if (d < 0) d = -d; if (d > m) m = d }
      a = x[0] - 2 * x[n - 1] + x[n - 2]; if (a < 0) a = -a
      b = x[1] - 2 * x[0] + x[n - 1]; if (b < 0) b = -b
      if (a > m || b > m) printf "wrap %.4f %.4f over %.4f", a, b, m
    }')
  if [ -n "$res" ]; then
    echo "gen_sounds: $1 does not loop cleanly: $res" >&2
    exit 1
  fi
}

# The clip names the game asks the sound manager for.
EFFECTS=(Win Lose PickupCops Explosion Launch LaunchMissile PushButton SaberDraw WeaponReady
  Punch{1..3} Wolf{1..3} Bear{1..3} Duck{1..4} DeathMan{1..10} Brake{1..2})
shopt -s nullglob
for name in "${EFFECTS[@]}"; do
  if [ ! -e "$FX/$name.wav" ]; then
    echo "gen_sounds: effect $name was not made" >&2
    exit 1
  fi
done
made=("$FX"/*.wav)
if [ ${#made[@]} -ne ${#EFFECTS[@]} ]; then
  echo "gen_sounds: made ${#made[@]} effects, expected ${#EFFECTS[@]}" >&2
  exit 1
fi
for f in "$FX"/*.wav; do
  case $(basename "$f" .wav) in
    Win | Lose) check "$f" "$EFFECT_RATE" 0.1 2.5 ;;
    *) check "$f" "$EFFECT_RATE" 0.1 1.5 ;;
  esac
done
for f in "$VEH"/*.wav; do check "$f" "$EFFECT_RATE" 0.5 2.5; seam "$f"; done
for f in "$MUS"/*.wav; do check "$f" "$MUSIC_RATE" 20 30; seam "$f"; done

# The three folders hold exactly what this script makes: the game loads a folder
# as a whole, so a clip left over from an older run would still be picked up.
for dir in Effects Vehicle Musics; do
  mkdir -p "$DEST/$dir"
  for f in "$DEST/$dir"/*.wav; do
    if [ ! -e "$STAGE/$dir/$(basename "$f")" ]; then
      echo "gen_sounds: removing stale $f"
      rm -f "$f"
    fi
  done
  for f in "$STAGE/$dir"/*.wav; do
    cmp -s "$f" "$DEST/$dir/$(basename "$f")" || cp "$f" "$DEST/$dir/"
  done
done
cat > "$DEST/README.md" <<'README'
# Sounds

Generated by `tools/gen_sounds.sh` (run `bash tools/gen_sounds.sh`); do not edit by hand: change the script and
run it again. `Effects/` holds the one-shot effects, `Vehicle/` the vehicles' loops, `Musics/` the music loop.
README
echo "gen_sounds: $(find "$STAGE" -name '*.wav' | wc -l) clips, $(du -ch "$STAGE"/*/*.wav | tail -1 | cut -f1) written to $DEST"
