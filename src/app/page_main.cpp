// The program's entry in the web page: the page's parameters, then its screen.
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "app/page_options.h"
#include "console/web/notes_beside_screen.h"
#include "console/web/page_platform.h"

int main(int argc, char* argv[]) {
  const grolk::PageOptions page = grolk::ReadPageOptions({argv + 1, argv + argc});
  for (const std::string& complaint : page.complaints) grolk::ShowComplaint(complaint);
  return grolk::RunInPage([&](grolk::Console& console) {
    grolk::RunProgram(console, page.options, grolk::ShowReplay);
  });
}
