// The hand-declared WebView2 interfaces: their ids as the runtime knows
// them, and the objects the host makes (options and handlers) behaving as
// COM objects. The slot layout itself is checked where it is declared.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "plataforma/windows/host/com.hpp"
#include "plataforma/windows/host/entorno.hpp"
#include "plataforma/windows/host/webview2.hpp"

namespace {

using namespace lumo::plataforma::wv2;

// Checks the declared interface ids against their written form, then drives an options object and
// two handlers through their function tables, as a COM caller would. This helper turns a GUID into
// text for the id comparison; its 64 characters are ample for the 38 of a braced GUID plus the
// NUL. The object tests follow the COM contract: a successful QueryInterface adds a reference that
// the test must release, and a refused one adds none.
std::string texto(const GUID& g) {
  wchar_t b[64];
  StringFromGUID2(g, b, 64);
  return lumo::plataforma::win::a_utf8(b);
}

TEST(WebView2Declarado, IdsDeLasInterfaces) {
  const std::pair<const GUID*, const char*> casos[] = {
      {&IID_ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc"},
      {&IID_ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
      {&IID_ICoreWebView2EnvironmentOptions2, "ff85c98a-1ba7-4a6b-90c8-2b752c89e9e2"},
      {&IID_ICoreWebView2Controller, "4d00c0d1-9434-4eb6-8078-8697a560334f"},
      {&IID_ICoreWebView2Controller2, "c979903e-d4ca-4228-92eb-47ee3fa96eab"},
      {&IID_ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e"},
      {&IID_ICoreWebView2_22, "db75dfc7-a857-4632-a398-6969dde26c0a"},
      {&IID_ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00"},
      {&IID_ICoreWebView2WebMessageReceivedEventArgs, "0f99a40c-e962-4207-9e92-e3d542eff849"},
      {&IID_ICoreWebView2NavigationStartingEventArgs, "5b495469-e119-438a-9b18-7604f25f2e49"},
      {&IID_ICoreWebView2NewWindowRequestedEventArgs, "34acb11c-fc37-4418-9132-f9c21d1eafb9"},
      {&IID_ICoreWebView2ProcessFailedEventArgs, "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
      {&IID_ICoreWebView2WebResourceRequestedEventArgs, "453e667f-12c7-49d4-be6d-ddbe7956f57a"},
      {&IID_ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5"},
      {&IID_ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9"},
      {&IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
      {&IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
      {&IID_ICoreWebView2WebMessageReceivedEventHandler, "57213f19-00e6-49fa-8e07-898ea01ecbd2"},
      {&IID_ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
      {&IID_ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651"},
      {&IID_ICoreWebView2ProcessFailedEventHandler, "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
      {&IID_ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71"},
      {&IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
      {&IID_ICoreWebView2WindowCloseRequestedEventHandler, "5c19e9e0-092f-486b-affa-ca8231913039"},
  };
  for (const auto& [iid, esperado] : casos) {
    std::string t = texto(*iid);
    // StringFromGUID2 writes upper-case hex digits inside braces, so the text is lowered here and
    // the braces are added to the expected side. The cast to unsigned char keeps tolower within
    // its valid range.
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(t, "{" + std::string(esperado) + "}");
  }
}

TEST(WebView2Declarado, OpcionesDelHost) {
  using lumo::plataforma::windows_host::opciones_crear;
  Com<ICoreWebView2EnvironmentOptions> o(opciones_crear());
  // Borrowed view of the object that o holds: each Release below pays for the successful
  // QueryInterface before it, not for o's own reference.
  IUnknown* u = desconocido(o.get());
  void* p = nullptr;
  EXPECT_EQ(u->QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(p, o.get());
  u->Release();
  EXPECT_EQ(u->QueryInterface(IID_ICoreWebView2EnvironmentOptions, &p), S_OK);
  u->Release();
  EXPECT_EQ(u->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, &p), E_NOINTERFACE);
  // p still held the pointer from the previous successful query, so null here shows that the
  // refusal itself cleared it.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(u->QueryInterface(IID_ICoreWebView2EnvironmentOptions, nullptr), E_POINTER);

  // The interface is a C-style table of functions, so every call passes the object explicitly as
  // its first argument.
  auto* v = o->lpVtbl;
  LPWSTR t = nullptr;
  ASSERT_EQ(v->get_Language(o.get(), &t), S_OK);
  EXPECT_EQ(tomar_texto(t), "es-AR");  // freed with CoTaskMemFree inside
  ASSERT_EQ(v->get_AdditionalBrowserArguments(o.get(), &t), S_OK);
  // An option that was not set answers S_OK with a null text, not an error.
  EXPECT_EQ(t, nullptr);
  // Round trips, empty and non-ASCII.
  for (const wchar_t* valor : {L"--ñandú", L""}) {
    ASSERT_EQ(v->put_AdditionalBrowserArguments(o.get(), valor), S_OK);
    t = nullptr;
    ASSERT_EQ(v->get_AdditionalBrowserArguments(o.get(), &t), S_OK);
    // For the empty value, a null and an empty text both count as a match. Each getter hands over
    // a text that the caller frees, and CoTaskMemFree accepts null.
    EXPECT_EQ(std::wstring(t ? t : L""), std::wstring(valor));
    CoTaskMemFree(t);
  }
  t = nullptr;
  ASSERT_EQ(v->get_TargetCompatibleBrowserVersion(o.get(), &t), S_OK);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(lumo::plataforma::windows_host::version_instalada(tomar_texto(t)));
  // Starts as TRUE so that the FALSE expected below can only come from the getter writing it.
  BOOL sso = TRUE;
  EXPECT_EQ(v->get_AllowSingleSignOnUsingOSPrimaryAccount(o.get(), &sso), S_OK);
  EXPECT_EQ(sso, FALSE);
  EXPECT_EQ(v->get_Language(o.get(), nullptr), E_POINTER);
}

TEST(WebView2Declarado, ManejadoresDelHost) {
  int llamadas = 0;
  HRESULT visto = S_OK;
  // The callback writes to locals by reference; they are declared before h, so they outlive it.
  auto h = AlCrearEntorno::crear([&](HRESULT hr, ICoreWebView2Environment*) {
    ++llamadas;
    visto = hr;
    return S_OK;
  });
  IUnknown* u = desconocido(h.get());
  void* p = nullptr;
  EXPECT_EQ(u->QueryInterface(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, &p), S_OK);
  EXPECT_EQ(p, h.get());
  // Release returns the count that remains: 1 held by h, 2 after the query, 1 again here.
  EXPECT_EQ(u->Release(), 1u);
  EXPECT_EQ(u->QueryInterface(IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, &p), E_NOINTERFACE);
  EXPECT_EQ(u->QueryInterface(IID_IUnknown, &p), S_OK);
  // Also shows that the refused query above left no reference behind, since the count would then
  // be 2.
  EXPECT_EQ(u->Release(), 1u);
  // The failure code travels as an argument to the callback, while the S_OK returned is the
  // callback's own answer; the two must not be mixed up.
  EXPECT_EQ(h->lpVtbl->Invoke(h.get(), E_ABORT, nullptr), S_OK);
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(visto, E_ABORT);
  // A handler that throws answers a failure instead of unwinding into the runtime.
  auto roto = AlAgregarGuion::crear([](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("x"); });
  // S_OK goes in, so the failure that comes out can only stem from the exception.
  EXPECT_EQ(roto->lpVtbl->Invoke(roto.get(), S_OK, L"id"), E_UNEXPECTED);
}

}  // namespace
