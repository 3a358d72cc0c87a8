/*
 * Fills the theme and language lists and carries out a choice made in them. ApplyTheme and
 * SwitchLanguage take an index into mThemeArray or mLanguageArray and check it against the array's
 * size, so the arrays must be filled before a choice can take effect. A theme choice ends in a
 * repaint, while a language choice reloads the string tables, changes the footer line and
 * navigates the news page again.
 */
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Browser/VKShellBrowserNews.h"

using namespace VKShellWindow;

// A composed theme of -1 matches no theme index, so the first ComposedBackground call composes the
// picture, and ApplyTheme can tell that nothing has been composed yet.
VKShellControl::VKShellControl()
    : mLanguageArray(20, 10), mThemeArray(20, 10), mTheme(0), mLanguage(0), mLoginStateShown(_false),
      mManifestBarShown(_false), mGameFilesBarShown(_false), mBackgroundLineShown(_false),
      mBackgroundPercentShown(_false), mManifestPercent(0.0f), mGameFilesPercent(0.0f), mBackgroundPercent(0.0f),
      mEditBrushes(20, 10), mOldStaticProc(_null), mOldButtonProc(_null), mOldEditProc(_null), mOldComboProc(_null),
      mHovered(_null),
      mComposedTheme(-1), mComposedLogin(_false)
{
}

void VKShellControl::FillLanguageList(HWND combo, Tessik::StringPtr code)
{
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    mLanguage = 0;
    for (_dword i = 0; i < mLanguageArray.Number(); i++)
    {
        ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM) mLanguageArray[i].mObject1.Text());
        if (Tessik::StringQuery::EqualsNoCase(mLanguageArray[i].mObject2, code) && mLanguage == 0)
            mLanguage = i;
    }
    ::SendMessageW(combo, CB_SETCURSEL, mLanguage, 0);
}

void VKShellControl::FillThemeList(HWND combo, int index)
{
    // The order of the keys fixes the theme indexes: the third name is index 2 and goes with
    // background picture 150 + 2 = 152.
    static const _char* const keys[_THEME_NUMBER] = { L"SHELLUI_THEME1", L"SHELLUI_THEME2", L"SHELLUI_THEME3" };
    mThemeArray.RemoveAll();
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const _char* key : keys)
    {
        mThemeArray.Append(Tessik::String(VKShellLanguage::GetSingleton()->GetShellUIText(key)));
        ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM) mThemeArray[mThemeArray.Number() - 1].Text());
    }
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
}

void VKShellControl::ApplyTheme(HWND window, _dword index)
{
    if ((int) index == mTheme)
        return;
    TESSIK_ASSERT( index < mThemeArray.Number( ) );
    if (index >= mThemeArray.Number())
        return;
    const _bool drawnBefore = mComposedTheme >= 0;
    mTheme = (int) index;
    VKShellContext::GetSingleton()->mTheme = mTheme;
    // The cached brushes hold pieces of the old theme's background, and EditBrush would go on
    // returning them, so they go before the repaint asks for new ones.
    DiscardEditBrushes();
    if (drawnBefore)
        RepaintAllButNews(window);
}

// The window and every control on it are painted again, except the news page,
// which draws itself.
void VKShellControl::RepaintAllButNews(HWND window)
{
    HWND news = ::GetDlgItem(window, _NEWS_HOST);
    RECT client;
    ::GetClientRect(window, &client);
    HRGN area = ::CreateRectRgnIndirect(&client);
    if (news != _null && ::IsWindowVisible(news))
    {
        RECT place;
        ::GetWindowRect(news, &place);
        ::MapWindowPoints(_null, window, (POINT*) &place, 2);
        HRGN page = ::CreateRectRgnIndirect(&place);
        ::CombineRgn(area, area, page, RGN_DIFF);
        ::DeleteObject(page);
    }
    ::RedrawWindow(window, _null, area, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    ::DeleteObject(area);
    // RDW_NOCHILDREN kept the children out of the call above, so each direct child is redrawn
    // here, where the news host can be passed over.
    for (HWND child = ::GetWindow(window, GW_CHILD); child != _null; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if (child != news)
            ::RedrawWindow(child, _null, _null, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void VKShellControl::SwitchLanguage(HWND window, _dword index)
{
    if (index == mLanguage)
        return;
    TESSIK_ASSERT( index < mLanguageArray.Number( ) );
    if (index >= mLanguageArray.Number())
        return;
    mLanguage = index;
    VKShellContext* context = VKShellContext::GetSingleton();
    context->mLaunchSettings.mLanguageCode = mLanguageArray[index].mObject2;
    VKShellLanguage* language = VKShellLanguage::GetSingleton();
    // The tables are loaded before the footer text is looked up, so the restart notice is taken
    // from the new language's tables.
    language->LoadStringTables(mLanguageArray[index].mObject2);
    Tessik::String footer;
    footer.Format(L"<font color=00FF00>%s</font>", language->GetShellUIText(L"SHELLUI_SWITCHLANG").Text());
    ::SetDlgItemTextW(window, _FOOTER_LINE, footer);
    ::ShowWindow(::GetDlgItem(window, _FOOTER_LINE), SW_SHOW);
    VKShellBrowserNews::NavigateNews(*context, window);
}
