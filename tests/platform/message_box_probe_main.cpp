// Shows one message box with the title and text given on the command line and
// reports on stdout when the call returned and which numeric locale is active.
#include "shell/startup.h"
#include "platform/tfp_misc.h"

#include <locale.h>
#include <stdio.h>

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    const char* title = argc > 1 ? argv[1] : nullptr;
    const char* text = argc > 2 ? argv[2] : nullptr;
    int result = tfp_message_box(title, text);
    printf("returned %d locale %s\n", result, setlocale(LC_NUMERIC, nullptr));
    return 0;
}
