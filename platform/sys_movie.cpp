/*
 * Plays a film by building a filter graph for the resolved file, attaching it to the game window
 * and alternating between window messages and short waits for the film's end. Each step that fails
 * leaves early, and the graph is released on every path after its creation.
 */
#include "platform/sys_movie.h"

#include "host/dshow/FilterGraph.h"
#include "host/win32/win32_key_state.h"
#include "host/win32/win32_message_pump.h"
#include "host/win32/win32_window.h"
#include "platform/sys_path.h"

namespace {

constexpr int kWaitMs = 10;

// Dispatches one waiting message, if any. Result: false when it was the quit
// message, which is queued again for the main loop.
bool pump_one() {
    Win32Message message;
    if (win32_peek_message(&message) == 0) {
        return true;
    }
    // The peek has already taken the message off the queue, so without posting it again the main
    // loop would never see the quit.
    if (message.message == WIN32_WM_QUIT) {
        win32_post_quit_message();
        return false;
    }
    win32_dispatch_message(&message);
    return true;
}

void play(FilterGraph* graph, Win32Window window) {
    Win32Rect client = {};
    if (win32_get_client_rect(window, &client) == 0) {
        return;
    }
    graph->putOwner(window);
    graph->putWindowStyle(DSHOW_WS_CHILD | DSHOW_WS_CLIPSIBLINGS);
    graph->setWindowPosition(0, 0, client.right - client.left, client.bottom - client.top);
    if (dshow_failed(graph->run())) {
        return;
    }
    while (win32_get_async_key_state(WIN32_KEY_ESCAPE) == 0) {
        if (!pump_one()) {
            break;
        }
        int event = 0;
        // Waits up to 10 ms for an event, which also paces the loop; other events and timeouts
        // lead to another pass.
        if (graph->waitForCompletion(kWaitMs, &event) == DSHOW_S_OK &&
            (event == DSHOW_EC_COMPLETE || event == DSHOW_EC_USERABORT)) {
            break;
        }
    }
    graph->stop();
    graph->putVisible(0);
}

} // namespace

void sys_play_movie(const char* name) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        return;
    }
    Win32Window window = win32_get_game_window();
    if (window == 0) {
        return;
    }
    FilterGraph* graph = nullptr;
    if (dshow_failed(FilterGraph::create(&graph))) {
        return;
    }
    if (!dshow_failed(graph->renderFile(path))) {
        play(graph, window);
    }
    // Balances the create, whether or not the file could be rendered.
    graph->release();
}
