// windriver.exe: acts on the windows of a Windows program as a user would,
// for the installer check under Wine (scripts/wine-install-check.sh). A
// Qt window draws its controls itself, so they are reached with the keys a
// user presses (sent as real input to the window in front); Windows' own
// dialogs have controls of their own, so a file dialog gets its name typed
// into its name field and its default button pressed.
//
//   windriver window SECONDS TITLE          the window's place, once it shows
//   windriver keys SECONDS TITLE KEY...     brings it to the front, presses keys
//   windriver click SECONDS TITLE X Y       clicks at X, Y of its client area
//   windriver file SECONDS TITLE NAME       answers a file dialog with NAME
//   windriver gone SECONDS TITLE            waits until no such window shows
//   windriver popup SECONDS TITLE           waits for a popup of its program
//                                           (an opened list, a menu)
//
// A window is found by the end of its title: "LumeyeGUI" finds
// "LumeyeGUI", "LumeyeGUI*" and "table.lut — LumeyeGUI". A KEY is a key
// name or a character, with modifiers before it: "ctrl+shift+s", "alt+c",
// "f5", "tab", "space", "return", "escape", "down", "3". Every wait is an
// upper bound of SECONDS that ends as soon as what it waits for holds.
// Exits 0 on success, 1 when the window did not come or go in time, 2 on
// bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const DWORD POLL_MS = 50;

std::wstring widen(const char* text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], size);
    return wide;
}

std::wstring windowText(HWND window)
{
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::string utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::wstring className(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

bool endsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool titleMatches(const std::wstring& title, const std::wstring& wanted)
{
    return endsWith(title, wanted) || endsWith(title, wanted + L"*");
}

struct Search {
    std::wstring title;
    bool dialogOnly;  // Windows' own dialogs (class #32770)
    HWND found;
};

BOOL CALLBACK visitTopLevel(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    if (search->dialogOnly && className(window) != L"#32770")
        return TRUE;
    if (!titleMatches(windowText(window), search->title))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND findWindow(const std::wstring& title, bool dialogOnly)
{
    Search search{title, dialogOnly, nullptr};
    EnumWindows(visitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(const std::wstring& title, bool dialogOnly, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = findWindow(title, dialogOnly))
            return window;
        if (GetTickCount() - start >= limitMs)
            return nullptr;
        Sleep(POLL_MS);
    }
}

BOOL CALLBACK listTopLevel(HWND window, LPARAM)
{
    if (IsWindowVisible(window))
        std::fwprintf(stderr, L"  shown: \"%ls\" (%ls)\n", windowText(window).c_str(), className(window).c_str());
    return TRUE;
}

int missing(const char* what, const std::wstring& title)
{
    std::fwprintf(stderr, L"windriver: %hs \"%ls\"\n", what, title.c_str());
    EnumWindows(listTopLevel, 0);
    return 1;
}

void printRect(const char* name, const RECT& r)
{
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int showWindow(DWORD limitMs, const std::wstring& title)
{
    HWND window = waitForWindow(title, false, limitMs);
    if (!window)
        return missing("no window", title);
    RECT frame, client, work;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("title %s\n", utf8(windowText(window)).c_str());
    printRect("frame", frame);
    printRect("client", client);
    std::printf("maximized %d\n", IsZoomed(window) ? 1 : 0);
    std::printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    printRect("work", work);
    return 0;
}

// ---- keys ----

struct Key {
    std::vector<WORD> modifiers;
    WORD key = 0;
};

bool parseKey(const std::string& spec, Key* key)
{
    std::string rest = spec;
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "ctrl")
            key->modifiers.push_back(VK_CONTROL);
        else if (modifier == "shift")
            key->modifiers.push_back(VK_SHIFT);
        else if (modifier == "alt")
            key->modifiers.push_back(VK_MENU);
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    static const struct {
        const char* name;
        WORD key;
    } named[] = {{"tab", VK_TAB},   {"space", VK_SPACE}, {"return", VK_RETURN}, {"escape", VK_ESCAPE},
                 {"down", VK_DOWN}, {"up", VK_UP},       {"home", VK_HOME},     {"end", VK_END}};
    for (const auto& n : named)
        if (rest == n.name) {
            key->key = n.key;
            return true;
        }
    if (rest.size() >= 2 && (rest[0] == 'f' || rest[0] == 'F') && std::atoi(rest.c_str() + 1) >= 1 &&
        std::atoi(rest.c_str() + 1) <= 12) {
        key->key = static_cast<WORD>(VK_F1 + std::atoi(rest.c_str() + 1) - 1);
        return true;
    }
    if (rest.size() == 1) {
        const SHORT scan = VkKeyScanA(rest[0]);
        if (scan == -1)
            return false;
        if (scan & 0x100)
            key->modifiers.push_back(VK_SHIFT);
        key->key = LOBYTE(scan);
        return true;
    }
    return false;
}

INPUT keyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool press(const Key& key)
{
    std::vector<INPUT> inputs;
    for (WORD modifier : key.modifiers)
        inputs.push_back(keyInput(modifier, false));
    inputs.push_back(keyInput(key.key, false));
    inputs.push_back(keyInput(key.key, true));
    for (auto m = key.modifiers.rbegin(); m != key.modifiers.rend(); ++m)
        inputs.push_back(keyInput(*m, true));
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// In front: the window itself, or one of its program's (a popup list the
// keys are meant for, a question it asked).
bool inFront(HWND window)
{
    DWORD program = 0, frontProgram = 0;
    GetWindowThreadProcessId(window, &program);
    GetWindowThreadProcessId(GetForegroundWindow(), &frontProgram);
    return program == frontProgram;
}

bool bringToFront(HWND window, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (inFront(window))
            return true;
        SetForegroundWindow(window);
        if (GetTickCount() - start >= limitMs) {
            std::fwprintf(stderr, L"windriver: in front: \"%ls\" (%ls)\n", windowText(GetForegroundWindow()).c_str(),
                          className(GetForegroundWindow()).c_str());
            return false;
        }
        Sleep(POLL_MS);
    }
}

int pressKeys(DWORD limitMs, const std::wstring& title, int count, char** specs)
{
    std::vector<Key> keys(count);
    for (int i = 0; i < count; ++i)
        if (!parseKey(specs[i], &keys[i])) {
            std::fprintf(stderr, "windriver: no such key '%s'\n", specs[i]);
            return 2;
        }
    HWND window = waitForWindow(title, false, limitMs);
    if (!window)
        return missing("no window", title);
    if (!bringToFront(window, limitMs))
        return missing("could not bring to the front", title);
    for (const Key& key : keys)
        if (!press(key)) {
            std::fprintf(stderr, "windriver: the keys were not taken\n");
            return 1;
        }
    return 0;
}

int click(DWORD limitMs, const std::wstring& title, int x, int y)
{
    HWND window = waitForWindow(title, false, limitMs);
    if (!window)
        return missing("no window", title);
    if (!bringToFront(window, limitMs))
        return missing("could not bring to the front", title);
    POINT at{x, y};
    ClientToScreen(window, &at);
    // Absolute positions run from 0 to 65535 across the screen.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = static_cast<LONG>((at.x * 65535LL + width / 2) / (width - 1));
        input.mi.dy = static_cast<LONG>((at.y * 65535LL + height / 2) / (height - 1));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
    }
    inputs[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    if (SendInput(3, inputs, sizeof(INPUT)) != 3) {
        std::fprintf(stderr, "windriver: the click was not taken\n");
        return 1;
    }
    return 0;
}

// ---- file dialogs ----

struct Fields {
    HWND named = nullptr;  // the file name field by its usual control id
    HWND first = nullptr;  // the first edit field shown
};

BOOL CALLBACK visitChild(HWND child, LPARAM data)
{
    Fields* fields = reinterpret_cast<Fields*>(data);
    if (className(child) != L"Edit" || !IsWindowVisible(child))
        return TRUE;
    if (!fields->first)
        fields->first = child;
    // The name field: edt1 (0x480), or the edit inside the name combo box
    // cmb13 (0x47c), in both the old and the Vista-style dialogs.
    const int id = GetDlgCtrlID(child);
    const int parentId = GetDlgCtrlID(GetParent(child));
    if (!fields->named && (id == 0x480 || parentId == 0x47c))
        fields->named = child;
    return TRUE;
}

int answerFileDialog(DWORD limitMs, const std::wstring& title, const std::wstring& name)
{
    HWND dialog = waitForWindow(title, true, limitMs);
    if (!dialog)
        return missing("no file dialog", title);
    Fields fields;
    EnumChildWindows(dialog, visitChild, reinterpret_cast<LPARAM>(&fields));
    HWND field = fields.named ? fields.named : fields.first;
    if (!field)
        return missing("no name field in", title);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Posted, not sent: the dialog may open a question of its own.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    const DWORD start = GetTickCount();
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        if (GetTickCount() - start >= limitMs)
            return missing("the file dialog stayed open after the name was given:", title);
        Sleep(POLL_MS);
    }
    return 0;
}

int waitGone(DWORD limitMs, const std::wstring& title)
{
    const DWORD start = GetTickCount();
    while (findWindow(title, false)) {
        if (GetTickCount() - start >= limitMs)
            return missing("still shown:", title);
        Sleep(POLL_MS);
    }
    return 0;
}

struct PopupSearch {
    DWORD program;
    HWND found;
};

// Qt's popups (an opened combo box list, a menu) are top-level windows of
// their own, of a class named for it.
BOOL CALLBACK visitPopup(HWND window, LPARAM data)
{
    PopupSearch* search = reinterpret_cast<PopupSearch*>(data);
    DWORD program = 0;
    GetWindowThreadProcessId(window, &program);
    if (program == search->program && IsWindowVisible(window) &&
        className(window).find(L"Popup") != std::wstring::npos) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int waitPopup(DWORD limitMs, const std::wstring& title)
{
    HWND window = waitForWindow(title, false, limitMs);
    if (!window)
        return missing("no window", title);
    PopupSearch search{0, nullptr};
    GetWindowThreadProcessId(window, &search.program);
    const DWORD start = GetTickCount();
    for (;;) {
        search.found = nullptr;
        EnumWindows(visitPopup, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return 0;
        if (GetTickCount() - start >= limitMs)
            return missing("no popup of", title);
        Sleep(POLL_MS);
    }
}

int usage()
{
    std::fprintf(stderr,
                 "usage: windriver window SECONDS TITLE\n"
                 "       windriver keys SECONDS TITLE KEY...\n"
                 "       windriver click SECONDS TITLE X Y\n"
                 "       windriver file SECONDS TITLE NAME\n"
                 "       windriver gone SECONDS TITLE\n"
                 "       windriver popup SECONDS TITLE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const std::string command = argv[1];
    const int seconds = std::atoi(argv[2]);
    if (seconds <= 0)
        return usage();
    const DWORD limitMs = static_cast<DWORD>(seconds) * 1000;
    const std::wstring title = widen(argv[3]);
    int status = 2;
    if (command == "window" && argc == 4)
        status = showWindow(limitMs, title);
    else if (command == "keys" && argc >= 5)
        status = pressKeys(limitMs, title, argc - 4, argv + 4);
    else if (command == "click" && argc == 6)
        status = click(limitMs, title, std::atoi(argv[4]), std::atoi(argv[5]));
    else if (command == "file" && argc == 5)
        status = answerFileDialog(limitMs, title, widen(argv[4]));
    else if (command == "popup" && argc == 4)
        status = waitPopup(limitMs, title);
    else if (command == "gone" && argc == 4)
        status = waitGone(limitMs, title);
    else
        return usage();
    std::fflush(stdout);
    return status;
}
