// Shows one message box with the title and text given on the command line and
// reports on stdout when the call returned, which numeric locale is active and
// whether GTK was mapped before and after the box:
// message_box_probe TITLE TEXT [GTK_DIR (GTK from that folder only)]
#include "platform/platform_log.h"
#include "platform/tfp_gtk.h"
#include "platform/tfp_misc.h"
#include "shell/startup.h"

#include <locale.h>
#include <stdio.h>

#include <fstream>
#include <string>

static int GtkMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libgtk-3.so") != std::string::npos)
            return 1;
    return 0;
}

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    // The platform's information lines (the load of GTK) onto stderr.
    g_PlatformLogHooks.info = [](const char* line) { fprintf(stderr, "log: %s\n", line); };
    const char* title = argc > 1 ? argv[1] : nullptr;
    const char* text = argc > 2 ? argv[2] : nullptr;
    if (argc > 3)
        tfp_gtk_set_directory(argv[3]);
    const int before = GtkMapped();
    int result = tfp_message_box(title, text);
    printf("returned %d locale %s\n", result, setlocale(LC_NUMERIC, nullptr));
    printf("gtk mapped before %d after %d\n", before, GtkMapped());
    return 0;
}
