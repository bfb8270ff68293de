#pragma once

// The math types every subsystem shares. Conventions fixed for the whole
// system and its data files: matrices rotate column vectors (v' = M v) except
// the renderer's Matrix4 (v' = v M); a Ypr builds Ry(yaw) Rx(pitch) Rz(roll);
// y is up and the local -Z axis is forward. All arithmetic is in 32-bit floats.

#include "platform/Matrix3.h"
#include "platform/Matrix4.h"
#include "platform/Quaternion.h"
#include "platform/Vector2.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/traffic_safe_acos.h"
