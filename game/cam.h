#pragma once
// The camera rig (virtual cameras and follow damping come with the renderer).
#include "game/qx_behaviour.h"

class Cam : public QXBehaviour {
public:
    void CamZoom(bool on) { zoomed_ = on; }
    void SetCarCamera() { camera_ = 0; }
    void SetHeliCamera() { camera_ = 1; }
    bool zoomed() const { return zoomed_; }
    // 0 car, 1 helicopter.
    int camera() const { return camera_; }

private:
    bool zoomed_ = false;
    int camera_ = 0;
};
