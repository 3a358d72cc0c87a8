// The news page: the host record's faces as the browser sees them, embedding
// and its failures, navigation, the busy query and closing, the address made
// from the format, and the window's page with its timer, closing and
// language switch. The browser object is the fake one: nothing is drawn or
// fetched.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserAddress.h"
#include "VKShell/Window/Browser/VKShellBrowserHost.h"
#include "tests/VKShell/Support/FakeBrowser.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <exdisp.h>

#include <string>
#include <vector>

using namespace VKShellWindow;

namespace
{

// A host window of the news page's size on the test thread, with COM.
class NewsHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::CoInitialize(nullptr);
        // A popup without a frame has a client area as large as the window, so the browser's place
        // can be checked against exactly 256 by 275.
        mWindow = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 256, 275, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, mWindow);
    }

    void TearDown() override
    {
        // The browser has to go while its window and COM still exist. Tests that have already
        // closed it, or never embedded one, pass through here too.
        VKShellBrowser::Unembed(mWindow);
        ::DestroyWindow(mWindow);
        ::CoUninitialize();
    }

    // The site that the browser object was handed during embedding, so it can be asked for once
    // Embed has succeeded.
    IOleClientSite* Site() const { return static_cast<IOleClientSite*>(mBrowser.ClientSite()); }

    FakeBrowser mBrowser;
    HWND mWindow = nullptr;
};

// Asks one face for an interface and gives back the pointer it wrote. The pointer starts at a
// non-null mark, so a refusal that forgets to clear it does not pass for null. Nothing is released
// afterwards, because the faces keep no count.
void* FaceOf(IUnknown* face, REFIID iid, HRESULT& result)
{
    void* object = reinterpret_cast<void*>(1);
    result = face->QueryInterface(iid, &object);
    return object;
}

}

TEST_F(NewsHost, EveryFaceAnswersQueryInterfaceFromTheOneTable)
{
    ASSERT_EQ(0, VKShellBrowser::Embed(mWindow));
    IOleClientSite* client = Site();
    ASSERT_NE(nullptr, client);
    HRESULT result = E_FAIL;
    IOleInPlaceSite* inPlace = static_cast<IOleInPlaceSite*>(FaceOf(client, IID_IOleInPlaceSite, result));
    IDocHostUIHandler* docHost = static_cast<IDocHostUIHandler*>(FaceOf(client, IID_IDocHostUIHandler, result));
    ASSERT_NE(nullptr, inPlace);
    ASSERT_NE(nullptr, docHost);
    // COM wants the same IUnknown pointer whichever face is asked, and here that is the client
    // site. The three faces are each asked for all seven rows, so 21 answers have to agree with
    // this one table.
    const struct
    {
        const char* mName;
        const IID& mIID;
        void* mFace;
    } table[] = {
        { "IUnknown", IID_IUnknown, client },
        { "IOleClientSite", IID_IOleClientSite, client },
        { "IOleInPlaceSite", IID_IOleInPlaceSite, inPlace },
        { "IDocHostUIHandler", IID_IDocHostUIHandler, docHost },
        { "IOleInPlaceFrame", IID_IOleInPlaceFrame, nullptr },
        { "IOleInPlaceObject", IID_IOleInPlaceObject, nullptr },
        { "IWebBrowser2", IID_IWebBrowser2, nullptr },
    };
    IUnknown* const asking[] = { client, inPlace, docHost };
    for (IUnknown* face : asking)
        for (const auto& row : table)
        {
            EXPECT_EQ(row.mFace, FaceOf(face, row.mIID, result)) << row.mName;
            EXPECT_EQ(row.mFace != nullptr ? S_OK : E_NOINTERFACE, result) << row.mName;
        }
    EXPECT_EQ(1u, client->AddRef());
    EXPECT_EQ(1u, inPlace->Release());
    EXPECT_EQ(1u, docHost->Release()) << "the faces count no references";

    IOleInPlaceFrame* frame = nullptr;
    // The outputs start with marks, here and in the accelerator count of 9, so a field that the
    // call leaves unset shows up in the checks below.
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position = { 1, 2, 3, 4 }, clip = { 5, 6, 7, 8 };
    OLEINPLACEFRAMEINFO info = {};
    info.cAccelEntries = 9;
    ASSERT_EQ(S_OK, inPlace->GetWindowContext(&frame, &document, &position, &clip, &info));
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, document);
    EXPECT_EQ(FALSE, info.fMDIApp);
    EXPECT_EQ(mWindow, info.hwndFrame);
    EXPECT_EQ(nullptr, info.haccel);
    EXPECT_EQ(0u, info.cAccelEntries);
    EXPECT_EQ(1, position.left) << "the rectangles are left as they were";
    EXPECT_EQ(5, clip.left);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOTIMPL, frame->QueryInterface(IID_IUnknown, &none)) << "the frame answers no interface";
    HWND window = nullptr;
    EXPECT_EQ(S_OK, frame->GetWindow(&window));
    EXPECT_EQ(mWindow, window);
    window = nullptr;
    EXPECT_EQ(S_OK, inPlace->GetWindow(&window));
    EXPECT_EQ(mWindow, window);
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(E_NOINTERFACE, client->GetContainer(&container));
    EXPECT_EQ(nullptr, container);
}

TEST_F(NewsHost, TheDocumentHostAsksForNoBorderNoScrollBarsAndNoContextMenu)
{
    ASSERT_EQ(0, VKShellBrowser::Embed(mWindow));
    HRESULT result = E_FAIL;
    IDocHostUIHandler* docHost = static_cast<IDocHostUIHandler*>(FaceOf(Site(), IID_IDocHostUIHandler, result));
    ASSERT_NE(nullptr, docHost);
    DOCHOSTUIINFO info = {};
    info.dwDoubleClick = 7;
    ASSERT_EQ(S_OK, docHost->GetHostInfo(&info));
    // Three four-byte numbers and two four-byte pointers make 20 bytes, so this figure holds for a
    // 32-bit build.
    EXPECT_EQ(20u, info.cbSize);
    // The flags are 4 for no 3D border and 8 for no scroll bars, together 0x0C.
    EXPECT_EQ(0x0Cu, info.dwFlags);
    EXPECT_EQ(0u, info.dwDoubleClick);
    POINT point = { 10, 10 };
    EXPECT_EQ(S_OK, docHost->ShowContextMenu(0, &point, nullptr, nullptr)) << "handled: no menu";
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(S_FALSE, docHost->GetExternal(&external));
    EXPECT_EQ(nullptr, external);
    wchar_t address[] = L"http://127.0.0.1/";
    wchar_t* translated = address;
    // S_FALSE tells the browser that the address was not translated. The output starts at the
    // address itself to prove that it gets cleared.
    EXPECT_EQ(S_FALSE, docHost->TranslateUrl(0, address, &translated));
    EXPECT_EQ(nullptr, translated);
}

TEST_F(NewsHost, APositionChangeReachesTheBrowsersInPlaceObject)
{
    ASSERT_EQ(0, VKShellBrowser::Embed(mWindow));
    HRESULT result = E_FAIL;
    IOleInPlaceSite* inPlace = static_cast<IOleInPlaceSite*>(FaceOf(Site(), IID_IOleInPlaceSite, result));
    // The values differ from the 256 and 0 of the window's own place, so they can only have come
    // through this call.
    const RECT moved = { 3, 4, 200, 250 };
    EXPECT_EQ(S_OK, inPlace->OnPosRectChange(&moved));
    EXPECT_EQ(200, mBrowser.ObjectRects().right);
    EXPECT_EQ(4, mBrowser.ObjectRects().top);
}

TEST_F(NewsHost, EmbeddingGivesZeroOrTheStepThatFailedAndLeavesNoRecordBehind)
{
    // A missing class object and a missing instance have codes of their own; the later steps share
    // one.
    const struct
    {
        FakeBrowser::Failure mFailure;
        int mResult;
    } cases[] = {
        { FakeBrowser::_FAIL_NOTHING, 0 },
        { FakeBrowser::_FAIL_CLASS_OBJECT, VKShellBrowser::_EMBED_NO_CLASS_OBJECT },
        { FakeBrowser::_FAIL_INSTANCE, VKShellBrowser::_EMBED_NO_INSTANCE },
        { FakeBrowser::_FAIL_CLIENT_SITE, VKShellBrowser::_EMBED_STEP_FAILED },
        { FakeBrowser::_FAIL_SHOW, VKShellBrowser::_EMBED_STEP_FAILED },
        { FakeBrowser::_FAIL_WEB_BROWSER, VKShellBrowser::_EMBED_STEP_FAILED },
    };
    for (const auto& each : cases)
    {
        // One window and one fake browser serve all the cases, so every pass must end with nothing
        // embedded or the next one would start from a leftover.
        mBrowser.FailAt(each.mFailure);
        EXPECT_EQ(each.mResult, VKShellBrowser::Embed(mWindow)) << each.mFailure;
        EXPECT_TRUE(mBrowser.AskedForTheBrowserClass()) << each.mFailure;
        EXPECT_EQ(each.mResult == 0, VKShellBrowser::IsEmbedded(mWindow)) << each.mFailure;
        // Only a successful pass is unembedded here. After a failure Embed itself must have let
        // the object go, as the reference count below expects 0 on both paths.
        if (each.mResult == 0)
        {
            EXPECT_EQ(0, mBrowser.Place().left);
            EXPECT_EQ(0, mBrowser.Place().top);
            EXPECT_EQ(256, mBrowser.Place().right) << "the width of the window";
            EXPECT_EQ(275, mBrowser.Place().bottom) << "the height of the window";
            VKShellBrowser::Unembed(mWindow);
        }
        EXPECT_EQ(0, mBrowser.References()) << "the browser object was let go, " << each.mFailure;
        // Navigation finds its browser through the window, so this answer shows that no record
        // stayed behind after either outcome.
        EXPECT_EQ(VKShellBrowser::_NAVIGATE_NO_BROWSER, VKShellBrowser::Navigate(mWindow, L"http://127.0.0.1/"));
    }
}

TEST_F(NewsHost, NavigationBusyAndCloseFollowTheBrowserWhileItIsEmbedded)
{
    EXPECT_EQ(VKShellBrowser::_NAVIGATE_NO_BROWSER, VKShellBrowser::Navigate(mWindow, L"http://127.0.0.1/a"));
    EXPECT_FALSE(VKShellBrowser::IsBusy(mWindow)) << "no browser is not busy";
    ASSERT_EQ(0, VKShellBrowser::Embed(mWindow));
    EXPECT_EQ(0, VKShellBrowser::Navigate(mWindow, L"http://127.0.0.1/news/index_en_us.html"));
    EXPECT_EQ(VKShellBrowser::_NAVIGATE_NO_TEXT, VKShellBrowser::Navigate(mWindow, nullptr));
    // The null address was refused before it reached the browser, so the list holds just the one
    // from the first call.
    EXPECT_EQ(std::vector<std::wstring>{ L"http://127.0.0.1/news/index_en_us.html" }, mBrowser.Addresses());
    EXPECT_TRUE(VKShellBrowser::IsBusy(mWindow));
    // The busy state is asked of the browser at each query: switching the fake changes the answer
    // at once, without another navigation.
    mBrowser.SetBusy(false);
    EXPECT_FALSE(VKShellBrowser::IsBusy(mWindow));
    // Busy is switched on again before closing, so that the "not busy" after it comes from the
    // missing browser and not from the fake's last state.
    mBrowser.SetBusy(true);
    EXPECT_EQ(1, mBrowser.References()) << "only the record holds the object";

    VKShellBrowser::Unembed(mWindow);
    EXPECT_TRUE(mBrowser.Closed()) << "closed without saving";
    EXPECT_EQ(0, mBrowser.References());
    EXPECT_FALSE(VKShellBrowser::IsEmbedded(mWindow));
    // A value left in the window's user data would outlive the closed browser, so it must be zero
    // again.
    EXPECT_EQ(0, ::GetWindowLongPtrW(mWindow, GWLP_USERDATA));
    EXPECT_FALSE(VKShellBrowser::IsBusy(mWindow));
    EXPECT_EQ(VKShellBrowser::_NAVIGATE_NO_BROWSER, VKShellBrowser::Navigate(mWindow, L"http://127.0.0.1/b"));
    // Unembedding twice is allowed. The address count stays at 1, so the navigation after closing
    // did not reach the old object either.
    VKShellBrowser::Unembed(mWindow);
    EXPECT_EQ(1u, mBrowser.Addresses().size());
}

TEST(VKShellBrowserAddress, TheCodeFillsTheOnePlaceAndOnlyWebAddressesPass)
{
    // The fixed part has 17 characters and the code en_us has 5. With 2048 - 17 - 5 + 1 = 2027
    // letters between them the filled address has 2049 characters, one more than may pass.
    const std::wstring longest = L"http://127.0.0.1/" + std::wstring(2048 - 17 - 5 + 1, L'a') + L"%s";
    const struct
    {
        const wchar_t* mFormat;
        const wchar_t* mCode;
        const wchar_t* mAddress; // null: refused
    } cases[] = {
        { L"https://news.example/news/index_%s.html", L"tr_tr", L"https://news.example/news/index_tr_tr.html" },
        { L"http://127.0.0.1:8080/%s/%s.html", L"en_us", L"http://127.0.0.1:8080/en_us/%s.html" },
        { L"http://127.0.0.1/a%20b/index_%s.html", L"en_us", L"http://127.0.0.1/a%20b/index_en_us.html" },
        { L"http://127.0.0.1/%n%d%x/%s", L"en_us", L"http://127.0.0.1/%n%d%x/en_us" },
        { L"http://127.0.0.1/%s", L"%n%s", L"http://127.0.0.1/%n%s" },
        { L"HTTPS://Host/%s.html", L"en_us", L"HTTPS://Host/en_us.html" },
        { L"http://127.0.0.1/fixed.html", L"en_us", L"http://127.0.0.1/fixed.html" },
        { L"file:///c:/news/%s.html", L"en_us", nullptr },
        { L"javascript:alert('%s')", L"en_us", nullptr },
        { L"res://shell32.dll/%s", L"en_us", nullptr },
        { L"about:blank#%s", L"en_us", nullptr },
        { L"ftp://127.0.0.1/%s", L"en_us", nullptr },
        { L"httpx://127.0.0.1/%s", L"en_us", nullptr },
        { L" http://127.0.0.1/%s", L"en_us", nullptr },
        { L"%s://127.0.0.1/", L"http", L"http://127.0.0.1/" },
        { L"%s", L"javascript:x", nullptr },
        { L"", L"en_us", nullptr },
        { longest.c_str(), L"en_us", nullptr },
    };
    for (const auto& each : cases)
    {
        // The string starts with other text, so a successful Make has to replace it and not append
        // to it.
        Tessik::String address(L"untouched");
        const bool made = VKShellBrowserAddress::Make(each.mFormat, each.mCode, address) != 0;
        EXPECT_EQ(each.mAddress != nullptr, made) << each.mFormat;
        if (each.mAddress != nullptr && made)
        {
            EXPECT_EQ(std::wstring(each.mAddress), TestSupport::Text(address)) << each.mFormat;
        }
    }
    Tessik::String address;
    // Cutting three characters drops the %s and one letter, and the %s is put back. That leaves 17
    // + 2026 + 5 = 2048 characters once filled.
    const std::wstring atTheLimit = longest.substr(0, longest.size() - 3) + L"%s";
    ASSERT_TRUE(VKShellBrowserAddress::Make(atTheLimit.c_str(), L"en_us", address));
    EXPECT_EQ((_dword) VKShellBrowserAddress::_MAX_LENGTH, address.Length()) << "the longest address passes";
}

TEST(VKShellWindowNewsPage, ThePageStaysHiddenWhileBusyAndShowsAtTheFirstTickAfter)
{
    ShellWindowRun run;
    // The format has to be set before the window opens, because opening already navigates.
    run.mContext.mNewsURLFormat = L"http://127.0.0.1:9/news/index_%s.html";
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(std::vector<std::wstring>{ L"http://127.0.0.1:9/news/index_en_us.html" }, run.mBrowser.Addresses());
    EXPECT_FALSE(run.IsShown(_NEWS_HOST));
    EXPECT_TRUE(run.HasNewsTimer());
    // The ticks are sent straight to the window, so the test does not wait for a real timer. The
    // browser still reports busy, and each tick must leave the place hidden and the timer running.
    for (int tick = 0; tick < 3; tick++)
        ::SendMessageW(run.Window(), WM_TIMER, _NEWS_TIMER, 0);
    EXPECT_FALSE(run.IsShown(_NEWS_HOST)) << "busy: still loading";
    EXPECT_TRUE(run.HasNewsTimer());

    // The end of loading alone shows nothing; the window notices it at the next tick, so the
    // message has to follow this call.
    run.mBrowser.SetBusy(false);
    ::SendMessageW(run.Window(), WM_TIMER, _NEWS_TIMER, 0);
    EXPECT_TRUE(run.IsShown(_NEWS_HOST));
    EXPECT_FALSE(run.HasNewsTimer()) << "the timer stops once the page is shown";
}

TEST(VKShellWindowNewsPage, CloseLetsTheBrowserGoOnceAndTheNextTickShowsTheEmptyPlace)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    // No format was set, so the window falls back to its built-in one.
    EXPECT_NE(std::wstring::npos, run.mBrowser.Addresses().at(0).find(L"https://"))
        << "the built-in news address is https";
    ::SendMessageW(run.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.mBrowser.Closed());
    EXPECT_EQ(0, run.mBrowser.References());
    ::SendMessageW(run.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(run.Window())) << "a second close does nothing";
    // Closing lets the browser go but does not show the place itself. The timer is still running,
    // and its next tick finds no browser, counts that as done loading, shows the place and stops.
    EXPECT_FALSE(run.IsShown(_NEWS_HOST));
    ::SendMessageW(run.Window(), WM_TIMER, _NEWS_TIMER, 0);
    EXPECT_TRUE(run.IsShown(_NEWS_HOST)) << "no browser is not busy";
    EXPECT_FALSE(run.HasNewsTimer());
    // Without a browser a language choice must not hide the place: no page would finish loading
    // and bring it back.
    run.Choose(_LANGUAGE_LIST, 1);
    EXPECT_EQ(1u, run.mBrowser.Addresses().size()) << "no browser, no navigation";
    EXPECT_TRUE(run.IsShown(_NEWS_HOST));
}

TEST(VKShellWindowNewsPage, ALanguageSwitchNavigatesAgainWithTheNewCode)
{
    ShellWindowRun run;
    run.mContext.mNewsURLFormat = L"http://127.0.0.1:9/news/index_%s.html";
    ASSERT_TRUE(run.Open());
    // The first page is brought to the shown state first; otherwise the hidden place at the end
    // could simply be left over from opening.
    run.mBrowser.SetBusy(false);
    ::SendMessageW(run.Window(), WM_TIMER, _NEWS_TIMER, 0);
    ASSERT_TRUE(run.IsShown(_NEWS_HOST));
    // Busy goes on before the choice, so the new page counts as still loading when the checks run.
    run.mBrowser.SetBusy(true);
    run.Choose(_LANGUAGE_LIST, 1);
    const std::vector<std::wstring> expected = { L"http://127.0.0.1:9/news/index_en_us.html",
                                                 L"http://127.0.0.1:9/news/index_tr_tr.html" };
    EXPECT_EQ(expected, run.mBrowser.Addresses());
    EXPECT_FALSE(run.IsShown(_NEWS_HOST)) << "hidden again while the new page loads";
    EXPECT_TRUE(run.HasNewsTimer());
}

TEST(VKShellWindowNewsPage, ARefusedAddressIsNotNavigatedAndThePageStaysHidden)
{
    ShellWindowRun run;
    // The format is complete, but its scheme is not a web one, so no address can be made from it.
    // The browser gets nothing to load, and with no timer started no later tick shows the place.
    run.mContext.mNewsURLFormat = L"file:///c:/news/index_%s.html";
    ASSERT_TRUE(run.Open());
    EXPECT_TRUE(run.mBrowser.Addresses().empty());
    EXPECT_FALSE(run.IsShown(_NEWS_HOST));
    EXPECT_FALSE(run.HasNewsTimer());
}

TEST(VKShellWindowNewsPage, WithTheSwitchNoBrowserIsMadeAndALanguageSwitchLeavesThePlaceAlone)
{
    ShellWindowRun run;
    // The switch has to be set before opening, where the browser would be made.
    run.mContext.mNoNews = 1;
    ASSERT_TRUE(run.Open());
    EXPECT_FALSE(run.mBrowser.AskedForTheBrowserClass());
    run.Choose(_LANGUAGE_LIST, 1);
    EXPECT_TRUE(run.mBrowser.Addresses().empty());
    // The place is visible at once and needs no timer, as there is no page to wait for. The
    // language choice would hide it only for a new navigation, and none takes place.
    EXPECT_TRUE(run.IsShown(_NEWS_HOST));
    EXPECT_FALSE(run.HasNewsTimer());
    // The browser belongs to the host control and not to the shell window, so the control is the
    // window to ask about.
    EXPECT_FALSE(VKShellBrowser::IsEmbedded(run.Control(_NEWS_HOST)));
}
