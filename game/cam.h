#pragma once
// The camera rig (virtual cameras and follow damping come with the renderer).
#include "game/qx_behaviour.h"

class Cam : public QXBehaviour {};
