#include "tests/support/menu_service_doubles.h"

#include <stdio.h>

#include <string>

#include "engine/external_text.h"
#include "frontend/menu.h"
#include "tests/support/main_loop_doubles.h"

// A weak reference: the main loop's record when its doubles are linked in,
// never a reason to link them.
namespace vtxtest {
__attribute__((weak)) MainLoopRecord& MainLoopServices();
}

namespace vtxtest {

MenuServiceRecord& MenuServices() {
    static MenuServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::MenuServices;

namespace {

vtxtest::MainLoopRecord* MainLoop() {
    return &vtxtest::MainLoopServices ? &vtxtest::MainLoopServices() : nullptr;
}

} // namespace

// The page switch, closing and the terminal's state as the main loop's
// doubles have them (either set may link first): recorded there when linked.
__attribute__((weak)) void CMenu::SetMenu(int newPage, int) {
    if (vtxtest::MainLoopRecord* r = MainLoop())
        r->calls.push_back("CMenu::SetMenu(" + std::to_string(newPage) + ")");
}

__attribute__((weak)) void CMenu::Close() {
    if (vtxtest::MainLoopRecord* r = MainLoop())
        r->calls.push_back("CMenu::Close");
}

__attribute__((weak)) void CMenu::UninstallItem(CShopItem* item) {
    MenuServices().uninstalled.push_back(item);
}

__attribute__((weak)) int CMenu::LoadShipNosePicture() {
    ++MenuServices().nosePictures;
    return 0;
}

__attribute__((weak)) int CMenu::LoadShipEnginePicture() {
    ++MenuServices().enginePictures;
    return 0;
}

__attribute__((weak)) bool CMenu::AtarixManualCrack() const {
    return MenuServices().manualCrack;
}

__attribute__((weak)) void CMenu::OnConfirm() {
    ++MenuServices().confirms;
}

__attribute__((weak)) const char* CMenu::GetDifficultyName(int difficulty) {
    const int d = difficulty < 0 ? 0 : difficulty > 9 ? 9 : difficulty;
    return GetText(MENU_DIFFICULTY_0 + d);
}

// The help line as the frame sets it: the text filled when its placeholders
// ("%s", "%i", "%d") match the kinds of args, else shown as it is.
__attribute__((weak)) void CMenu::SetCursorText(const char* format,
                                                std::initializer_list<TextArg> args) {
    if (!format || !format[0]) {
        helpText[0] = '\0';
        return;
    }
    const TextArg* arg = args.begin();
    bool match = true;
    for (const char* p = format; *p && match; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        match = (*p == 's' || *p == 'i' || *p == 'd') && arg != args.end() &&
                arg->isText == (*p == 's');
        if (match)
            ++arg;
    }
    if (match && arg == args.end())
        FormatBundleText(helpText, sizeof helpText, format, args);
    else
        snprintf(helpText, sizeof helpText, "%s", format);
    helpState = 1;
    helpColour[0] = 255;
    helpColour[1] = 255;
    helpColour[2] = 100;
}

// The hangar's logo strip over the confirm dialog: drawn by the hangar panels.
__attribute__((weak)) void CMenu::DrawLogoStrip() {}

// The red message line as the menu frame keeps it: the text as given, for
// three seconds.
__attribute__((weak)) void CMenu::ShowMessage(const char* format, std::initializer_list<TextArg>) {
    snprintf(messageText, sizeof messageText, "%s", format ? format : "");
    messageTimer = format && format[0] ? 3.0f : 0.0f;
}
