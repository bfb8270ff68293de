// The part keyword table and the keywords of a part's looks, damage,
// material, wing and rollbars.
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "vehicles/PartType.h"
#include "vehicles/part_keywords.h"

const CfgKeyword car_part_keywords[] = {
    {"click", car_part_keyword_click},
    {"body", car_part_keyword_body},
    {"bone", car_part_keyword_bone},
    {"noclick", car_part_keyword_noclick},
    {"nocollision", car_part_keyword_nocollision},
    {"buoy", car_part_keyword_buoy},
    {"render", car_part_keyword_render},
    {"deformable", car_part_keyword_render},
    {"shadow", car_part_keyword_shadow},
    {"flags", car_part_keyword_flags},
    {"category", car_part_keyword_category},
    {"slot", car_part_keyword_slot},
    {"bolt", car_part_keyword_bolt},
    {"attach", car_part_keyword_attach},
    {"compatible", car_part_keyword_compatible},
    {"slotdmgmode", car_part_keyword_slotdmgmode},
    {"mesh", car_part_keyword_mesh},
    {"texture", car_part_keyword_texture},
    {"logo", car_part_keyword_logo},
    {"damage", car_part_keyword_damage},
    {"intdamage", car_part_keyword_intdamage},
    {"material", car_part_keyword_material},
    {"wing", car_part_keyword_wing},
    {"rollbar", car_part_keyword_rollbar},
    {"skinned", car_part_keyword_skinned},
    {"eof", nullptr},
};

namespace {

// The type of a handler's context while its guard lets it act, else null.
PartType* open_type(void* context) {
    auto* type = static_cast<PartType*>(context);
    return type->loaded == 0 ? type : nullptr;
}

// One number of the line; 0 when it has none.
int read_count(char* line, int* value) {
    return sys_sscanf(sys_cfg_arguments(line), "%d", value);
}

} // namespace

void car_part_keyword_category(char* line, void* context) {
    if (PartType* type = open_type(context)) {
        read_count(line, &type->category);
    }
}

void car_part_keyword_mesh(char* line, void* context) {
    PartType* type = open_type(context);
    int id = 0;
    if (type != nullptr && read_count(line, &id) == 1) {
        type->mesh.setId(type->translate(id));
    }
}

void car_part_keyword_texture(char* line, void* context) {
    PartType* type = open_type(context);
    int id = 0;
    if (type != nullptr && read_count(line, &id) == 1) {
        type->texture.setId(type->translate(id));
    }
}

// The logo is named by its global id.
void car_part_keyword_logo(char* line, void* context) {
    PartType* type = open_type(context);
    int id = 0;
    if (type != nullptr && read_count(line, &id) == 1) {
        type->logo.setId(static_cast<uint32_t>(id));
    }
}

// The damage factor is the first number, 0 when the line has none; the
// second number is read and not used.
void car_part_keyword_damage(char* line, void* context) {
    PartType* type = open_type(context);
    if (type == nullptr) {
        return;
    }
    float factor = 0.0f;
    float unused = 0.0f;
    sys_sscanf(sys_cfg_arguments(line), "%f %f", &factor, &unused);
    type->damageFactor = factor;
}

void car_part_keyword_intdamage(char* line, void* context) {
    if (PartType* type = open_type(context)) {
        sys_sscanf(sys_cfg_arguments(line), "%f", &type->wearLife);
    }
}

// Not guarded. The impact effect is a global id (resource 3 of "system.rpk"
// when the line has no number); hit and collision sound are package ids and
// keep their handles when the line stops before them.
void car_part_keyword_material(char* line, void* context) {
    auto* type = static_cast<PartType*>(context);
    int numbers[3] = {};
    int read =
        sys_sscanf(sys_cfg_arguments(line), "%d %d %d", &numbers[0], &numbers[1], &numbers[2]);
    uint32_t effect =
        read >= 1 ? static_cast<uint32_t>(numbers[0]) : res_engine.idInPackage("system.rpk", 3);
    type->material.impactEffect.setId(effect);
    if (read >= 2) {
        type->material.hitSound.setId(type->translate(numbers[1]));
    }
    if (read >= 3) {
        type->material.collisionSound.setId(type->translate(numbers[2]));
    }
}

void car_part_keyword_wing(char* line, void* context) {
    PartType* type = open_type(context);
    if (type == nullptr) {
        return;
    }
    WingDef wing;
    wing.values[9] = 1.0f;
    float* v = wing.values;
    sys_sscanf(sys_cfg_arguments(line), "%d %f %f %f %f %f %f %f %f %f %f %f %f", &wing.kind, &v[0],
               &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    v[6] = -v[6];
    type->wing = wing;
}

// Stiffness and damping both take the third number; the fourth is read and
// not stored. A line without wheel numbers binds wheels -1 (none).
void car_part_keyword_rollbar(char* line, void* context) {
    PartType* type = open_type(context);
    if (type == nullptr || type->rollbarCount >= CAR_PART_ROLLBAR_COUNT) {
        return;
    }
    RollbarDef rollbar;
    float stiffness = 10000.0f;
    float unused = 500.0f;
    sys_sscanf(sys_cfg_arguments(line), "%d %d %f %f", &rollbar.wheelA, &rollbar.wheelB, &stiffness,
               &unused);
    rollbar.stiffness = stiffness;
    rollbar.damping = stiffness;
    type->rollbars[type->rollbarCount++] = rollbar;
}

void car_part_keyword_skinned(char* line, void* context) {
    PartType* type = open_type(context);
    if (type == nullptr) {
        return;
    }
    Vector3& offset = type->skinOffset;
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f", &offset.x, &offset.y, &offset.z);
    type->skinned = 1;
}
