#include "platform/SoundVoiceManager.h"

SoundVoiceManager sys_voice_manager;

void SoundVoiceManager::setListener(const float values[12]) {
    for (int i = 0; i < 3; ++i) {
        listenerRecord.position[i] = values[i];
        listenerRecord.velocity[i] = values[3 + i];
        listenerRecord.front[i] = values[6 + i];
        listenerRecord.top[i] = values[9 + i];
    }
}

void SoundVoiceManager::update() {}
