// Every text of the launcher's string tables fits the control that shows it,
// in every language the launcher carries, measured with the window's own
// fonts in the window's own control rectangles: a centred line wider than its
// control is cut at both ends ("ugh disk space: the download waits f"). The
// lines are composed as the window shows them; those with figures carry the
// widest figures of a long download. Two kinds of line keep words that do not
// fit: the English speed lines with a time, whose words and room are fixed by
// the window's design, and the background-version line, whose 70 pixels hold
// no word beside a version in any language.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Update/VKShellUpdateProgress.h"
#include "VKShell/Window/Controls/VKShellControlMarkup.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "Source/Common/Files/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VKShellWindow;

namespace
{

// A text as the window shows it, in the control that shows it; kept when the
// English words are fixed by the design and need not fit.
struct Shown
{
    int mControl;
    std::wstring mText;
    bool mEnglishKept = false;
};

// The figures of a long download: a megabyte a second with more than an hour
// to go, the widest form of the time.
const float _SPEED = 1024.0f;
const double _BYTES_LEFT = 1024.0 * 1024.0 * 3723.0;
const wchar_t* const _VERSION = L"1.002";

std::wstring Coloured(const wchar_t* colour, const std::wstring& text)
{
    return std::wstring(L"<font color=") + colour + L">" + text + L"</font>";
}

// The lines of the ShellUI table's texts, as the window, the update
// procedure and the lobby link compose them.
std::vector<Shown> ShellUILines(const VKShellLanguage& language)
{
    const auto text = [&](const wchar_t* key) { return std::wstring(language.GetShellUIText(key).Text()); };
    const VKShellUpdate::ProgressLineTexts lineTexts = {
        language.GetShellUIText(L"SHELLUI_UPDATEDL"), language.GetShellUIText(L"SHELLUI_REMAINTIME"),
        language.GetShellUIText(L"SHELLUI_WAITSERVER"), language.GetShellUIText(L"SHELLUI_DISKFULL") };
    VKShellUpdate::ProgressLineTexts backgroundTexts = lineTexts;
    backgroundTexts.mLabel = language.GetShellUIText(L"SHELLUI_BACKDL");
    const auto progress = [](const VKShellUpdate::ProgressLineTexts& texts, float speed, _bool sources,
                             _bool waitsForSpace) {
        const VKShellUpdate::ProgressLineState state = { speed, _BYTES_LEFT, sources, waitsForSpace };
        return std::wstring(VKShellUpdate::ProgressLineText(state, texts).Text());
    };
    const std::wstring version = text(L"SHELLUI_VERSION") + L" " + _VERSION;
    return {
        { _PROGRESS_LINE, progress(lineTexts, _SPEED, _true, _false), true },
        { _PROGRESS_LINE, progress(backgroundTexts, _SPEED, _true, _false), true },
        { _PROGRESS_LINE, progress(backgroundTexts, 0.0f, _true, _false) },
        { _PROGRESS_LINE, progress(lineTexts, 0.0f, _false, _false) },
        { _PROGRESS_LINE, progress(lineTexts, 0.0f, _false, _true) },
        { _PROGRESS_LINE, Coloured(L"00FF00", text(L"SHELLUI_LOADING")) },
        { _STATUS_LINE, Coloured(L"00FF00", text(L"SHELLUI_STARTING")) },
        { _ERROR_LINE, text(L"SHELLUI_CHECKING") + L" ..." },
        { _ERROR_LINE, text(L"SHELLUI_WAITLOBBY") + L" ..." },
        { _ERROR_LINE, text(L"SHELLUI_WAITSERVER") + L" " + Coloured(L"00FFFF", _VERSION) },
        { _ERROR_LINE, text(L"SHELLUI_BADDIRECTX") },
        { _ERROR_LINE, text(L"SHELLUI_NOACCESS") },
        { _ERROR_LINE, Coloured(L"0000FF", text(L"SHELLUI_BADVERSION")) },
        { _MANIFEST_BAR, Coloured(L"00FFFF", version) + L" " + text(L"SHELLUI_CHECKING") + L" ..." },
        { _GAME_FILES_BAR, Coloured(L"00FFFF", version) + L" " + text(L"SHELLUI_DOWNLOADING") + L" ..." },
        { _CURRENT_VERSION_LINE, text(L"SHELLUI_GAME_NOWVERSION") + L" " + Coloured(L"00FFFF", _VERSION) },
        { _LAUNCHER_VERSION_LINE, text(L"SHELLUI_LAUNCHER_NOWVERSION") + L" " + Coloured(L"00FFFF", L"V1.000") },
        { _FOOTER_LINE, Coloured(L"00FF00", text(L"SHELLUI_SWITCHLANG")) },
        { _REMEMBER_NAME_LABEL, text(L"SHELLUI_SAVEUSERNAME") },
        { _REMEMBER_PASSWORD_LABEL, text(L"SHELLUI_SAVEPASSWORD") },
        { _PUBLIC_PC_LABEL, text(L"SHELLUI_PUBLICPC") },
        { _ACCOUNT_EDIT, text(L"SHELLUI_USERNAME") },
        { _PASSWORD_EDIT, text(L"SHELLUI_PASSWORD") },
        { _LOGIN_BUTTON, text(L"SHELLUI_LOGIN") },
        { _THEME_LIST, text(L"SHELLUI_THEME1") },
        { _THEME_LIST, text(L"SHELLUI_THEME2") },
        { _THEME_LIST, text(L"SHELLUI_THEME3") },
    };
}

// The keys of a table file as the program carries it (UTF-16 behind a
// byte-order mark, or ASCII): the text before " = " of each line that is no
// comment.
std::vector<std::wstring> CarriedKeys(Tessik::IResourceManager& resources, const std::wstring& file)
{
    std::vector<std::wstring> keys;
    Tessik::ByteBuffer bytes;
    if (!resources.LoadResource(file.c_str(), bytes, _true))
        return keys;
    const unsigned char* data = (const unsigned char*) bytes.GetData();
    std::wstring text;
    if (bytes.GetSize() >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        text.assign((const wchar_t*) (data + 2), (bytes.GetSize() - 2) / 2);
    else
        text.assign(data, data + bytes.GetSize());
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L" = ");
        if (equals != std::wstring::npos && line.compare(0, 2, L"//") != 0 && line.compare(0, 2, L"--") != 0)
            keys.push_back(line.substr(0, equals));
        start = end + 1;
    }
    return keys;
}

// The status line shows the lobby's message of every result the table names.
std::vector<Shown> ClientHelperLines(const VKShellLanguage& language, const std::vector<std::wstring>& keys)
{
    std::vector<Shown> lines;
    for (const std::wstring& key : keys)
        lines.push_back({ _STATUS_LINE, Coloured(L"0000FF", language.GetClientHelperText(key.c_str()).Text()) });
    return lines;
}

// The text in UTF-8, for failure messages.
std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3 + 1, '\0');
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int) text.size(), &bytes[0],
                                             (int) bytes.size(), nullptr, nullptr);
    bytes.resize(length > 0 ? length : 0);
    return bytes;
}

// The width that text takes in the control: its runs one after another in
// the control's font, as the window draws them.
int ShownWidth(HWND control, const std::wstring& text)
{
    Tessik::Array<VKShellControlMarkup::Run> runs;
    VKShellControlMarkup::SplitRuns(text.c_str(), runs);
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ) ::SendMessageW(control, WM_GETFONT, 0, 0));
    int width = 0;
    for (_dword i = 0; i < runs.Number(); i++)
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, runs[i].mText, runs[i].mText.Length(), &size);
        width += size.cx;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return width;
}

// The room the control gives a text: a line's whole width, a field's text
// rectangle, a list's face left of its button and after its margin.
int RoomOf(HWND control, int id)
{
    RECT room;
    ::GetClientRect(control, &room);
    if (id == _ACCOUNT_EDIT || id == _PASSWORD_EDIT)
        ::SendMessageW(control, EM_GETRECT, 0, (LPARAM) &room);
    COMBOBOXINFO list = {};
    list.cbSize = sizeof(list);
    if (id == _THEME_LIST && ::GetComboBoxInfo(control, &list))
        room.right = list.rcButton.left - 3;
    return room.right - room.left;
}

}

TEST(VKShellWindowTexts, EveryTableTextFitsTheControlThatShowsItInEveryLanguage)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    // The bars' captions have their width once the bars show.
    run.mControl.ShowManifestBar(run.Window(), 1);
    run.mControl.ShowGameFilesBar(run.Window(), 1);
    LaunchSettings everyLanguage;
    everyLanguage.mAllowedLanguages.RemoveAll();
    Tessik::Array<LanguageEntry> listed;
    run.mLanguage.LoadLanguageList(everyLanguage, listed);
    std::vector<std::wstring> carried;
    for (_dword i = 0; i < listed.Number(); i++)
    {
        // A code without tables of its own reads another's (en_eu the en_us
        // tables, the others en_us after the fallback).
        const std::wstring code = listed[i].mObject2.Text();
        const std::wstring folder = code == L"en_eu" ? L"en_us" : code;
        if (std::wstring(run.mLanguage.LoadStringTables(code.c_str()).Text()) != code ||
            std::find(carried.begin(), carried.end(), folder) != carried.end())
            continue;
        carried.push_back(folder);
        std::vector<Shown> lines = ShellUILines(run.mLanguage);
        const std::vector<std::wstring> keys =
            CarriedKeys(*run.mResources, L"Language\\" + folder + L"\\ClientHelper.txt");
        EXPECT_FALSE(keys.empty()) << Utf8(code);
        const std::vector<Shown> messages = ClientHelperLines(run.mLanguage, keys);
        lines.insert(lines.end(), messages.begin(), messages.end());
        for (const Shown& line : lines)
        {
            if (line.mEnglishKept && folder == L"en_us")
                continue;
            HWND control = run.Control(line.mControl);
            const int width = ShownWidth(control, line.mText), room = RoomOf(control, line.mControl);
            EXPECT_LE(width, room) << Utf8(code) << ", control " << line.mControl << ": " << Utf8(line.mText);
        }
    }
    EXPECT_GE(carried.size(), 2u) << "English and Turkish at least";
}
