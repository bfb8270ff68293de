#pragma once

// The world's owner as the scene tests stand it in: with
// res_services.gameInfo = rnd_test_world_info, getInfo 23 binds the handle
// its token names to rnd_test_world_answer() and answers 1 (0 while that is
// null, and for any other code).

#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"

inline Resource*& rnd_test_world_answer() {
    static Resource* answer = nullptr;
    return answer;
}

inline int rnd_test_world_info(ResourceRef& /*object*/, int code, int argument) {
    auto* handle = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE));
    if (code != 23 || rnd_test_world_answer() == nullptr || handle == nullptr) {
        return 0;
    }
    handle->bind(rnd_test_world_answer());
    return 1;
}
