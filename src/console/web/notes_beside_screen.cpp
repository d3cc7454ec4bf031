// The notes beside the page's screen: refusals and the replay link.
#include "console/web/notes_beside_screen.h"

#include <emscripten/emscripten.h>

#include <string>

// The page's side, in grolkPage (page.js).
EM_JS(void, grolk_show_complaint, (const char* complaint), {
  grolkPage.showComplaint(UTF8ToString(complaint));
});

EM_JS(void, grolk_show_replay, (float reading_speed, float seed), {
  grolkPage.showReplay(reading_speed, seed);
});

namespace grolk {

void ShowComplaint(std::string_view complaint) {
  grolk_show_complaint(std::string(complaint).c_str());
}

void ShowReplay(float reading_speed, float seed) { grolk_show_replay(reading_speed, seed); }

}  // namespace grolk
