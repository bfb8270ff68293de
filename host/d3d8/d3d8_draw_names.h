#pragma once

#include "host/d3d8/d3d8_draw_types.h"

#include <string>

// How the record log shows the arguments of the drawing calls: pools, flexible
// vertex formats ("XYZ|NORMAL|TEX2"), transforms, render and texture-stage
// states by name ("AMBIENT", "COLOROP"), or as their number when they have
// none; matrices as their 16 floats row after row in shortest form within
// brackets; light and material records field for field.

std::string d3d_pool_text(D3dPool pool);
std::string d3d_fvf_text(std::uint32_t fvf);
std::string d3d_primitive_text(D3dPrimitiveType type);
std::string d3d_transform_text(D3dTransformState state);
std::string d3d_render_state_text(D3dRenderState state);
std::string d3d_stage_state_text(D3dTextureStageState state);
std::string d3d_matrix_text(const D3dMatrix* matrix);
std::string d3d_light_text(const D3dLight8* light);
std::string d3d_material_text(const D3dMaterial8* material);

// The default value of each render state for a device with or without an
// automatic depth buffer, and of each state of each texture stage.
void d3d_default_render_states(std::uint32_t states[D3D_RENDER_STATE_COUNT], bool depthBuffer);
void d3d_default_stage_states(std::uint32_t states[D3D_STAGE_COUNT][D3D_STAGE_STATE_COUNT]);
