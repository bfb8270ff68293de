#pragma once

struct CfgKeyword;

// The keyword handlers of part descriptors. Each gets the ".cfg" parser's
// line (the keyword, its zero, the arguments) and the PartType being loaded
// as its context; the car type's table passes its PartType half and calls
// the same handlers. Numbers are read with sys_sscanf, so a missing trailing
// number keeps its default (or, where no default is named, the field's value).
// Ids are package-relative and translated unless said otherwise.
//
// Guarded handlers do nothing while the type's loaded count is not 0.
// Handlers that act on the last body or the last slot do nothing without one.

// The part table, in keyword order, ended by "eof". "slottype" and "flap"
// are not in it: only car descriptors have them.
extern const CfgKeyword car_part_keywords[];

// Bodies, click area, render records, shadow (PartType_body_keywords.cpp).
void car_part_keyword_click(char* line, void* context);
void car_part_keyword_body(char* line, void* context);
void car_part_keyword_bone(char* line, void* context);
void car_part_keyword_noclick(char* line, void* context);
void car_part_keyword_nocollision(char* line, void* context);
void car_part_keyword_buoy(char* line, void* context);
void car_part_keyword_render(char* line, void* context); // also "deformable"
void car_part_keyword_shadow(char* line, void* context);
void car_part_keyword_flags(char* line, void* context);

// Slots and what hangs on them (PartType_slot_keywords.cpp).
void car_part_keyword_slot(char* line, void* context);
void car_part_keyword_bolt(char* line, void* context);
void car_part_keyword_attach(char* line, void* context);
void car_part_keyword_compatible(char* line, void* context);
void car_part_keyword_slotdmgmode(char* line, void* context);
void car_part_keyword_slottype(char* line, void* context);
void car_part_keyword_flap(char* line, void* context);

// Looks, damage, material, wing, rollbars (PartType_keywords.cpp).
void car_part_keyword_category(char* line, void* context);
void car_part_keyword_mesh(char* line, void* context);
void car_part_keyword_texture(char* line, void* context);
void car_part_keyword_logo(char* line, void* context);
void car_part_keyword_damage(char* line, void* context);
void car_part_keyword_intdamage(char* line, void* context);
void car_part_keyword_material(char* line, void* context);
void car_part_keyword_wing(char* line, void* context);
void car_part_keyword_rollbar(char* line, void* context);
void car_part_keyword_skinned(char* line, void* context);
