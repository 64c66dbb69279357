#include "tests/support/menu_service_doubles.h"

#include <stdio.h>

#include "engine/external_text.h"
#include "frontend/menu.h"

namespace vtxtest {

MenuServiceRecord& MenuServices() {
    static MenuServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::MenuServices;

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
