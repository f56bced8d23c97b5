/* The baseline for bench/arranque.sh: a bare GTK 3 window with one WebKitGTK
 * 4.1 view and nothing else. It serves a folder (the built web interface)
 * under lumo://app/ as the program does, since the built page asks for its
 * assets by absolute path (/assets/...), which a file:// page cannot resolve.
 *   ventana_simple CARPETA [PAGINA]      (default page index.html) */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Opens one window whose web view loads its page through the lumo scheme, and answers each request
   for that scheme from files on disk. main stores the folder here before it registers al_pedir,
   which joins it with the requested path and takes the content type from the path's suffix.
   Closing the window ends gtk_main, and with it the program. */
static const char *carpeta;

static const char *tipo_de(const char *ruta) {
  static const struct { const char *ext, *tipo; } tipos[] = {
      {".html", "text/html"},  {".js", "text/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"}, {".png", "image/png"},    {".woff2", "font/woff2"},
      {".woff", "font/woff"},  {".json", "application/json"}, {".ico", "image/x-icon"}};
  /* The comparison is case-sensitive, so "/a.png" gives image/png while "/a.PNG" falls through to
     the default. */
  for (size_t i = 0; i < sizeof tipos / sizeof tipos[0]; i++)
    if (g_str_has_suffix(ruta, tipos[i].ext)) return tipos[i].tipo;
  return "application/octet-stream";
}

static void al_pedir(WebKitURISchemeRequest *pedido, gpointer d) {
  (void)d;
  const char *ruta = webkit_uri_scheme_request_get_path(pedido);
  if (!ruta || !*ruta || strcmp(ruta, "/") == 0) ruta = "/index.html";
  char *archivo = g_build_filename(carpeta, ruta, NULL);
  gchar *contenido = NULL;
  gsize largo = 0;
  GError *e = NULL;
  /* A path with ".." anywhere in it, even "/a..b.js", is refused before the disk is touched. In
     that case e is still NULL, and the next line makes the error that the failed request has to
     carry. */
  if (strstr(ruta, "..") || !g_file_get_contents(archivo, &contenido, &largo, &e)) {
    if (!e) e = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", ruta);
    webkit_uri_scheme_request_finish_error(pedido, e);
    g_error_free(e);
  } else {
    /* The stream takes ownership of contenido and frees it with g_free, so this function must not.
       The request holds its own reference to the stream, which is why the local one is dropped
       below. */
    GInputStream *flujo = g_memory_input_stream_new_from_data(contenido, (gssize)largo, g_free);
    webkit_uri_scheme_request_finish(pedido, flujo, (gint64)largo, tipo_de(ruta));
    g_object_unref(flujo);
  }
  g_free(archivo);
}

static gboolean al_cerrar(GtkWidget *w, GdkEvent *e, gpointer d) {
  (void)w; (void)e; (void)d;
  gtk_main_quit();
  /* FALSE lets GTK carry on and destroy the window. */
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("uso: %s CARPETA [PAGINA]\n", argv[0]);
    return 2;
  }
  carpeta = argv[1];
  WebKitWebContext *contexto = webkit_web_context_get_default();
  WebKitSecurityManager *seg = webkit_web_context_get_security_manager(contexto);
  webkit_security_manager_register_uri_scheme_as_secure(seg, "lumo");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seg, "lumo");
  webkit_web_context_register_uri_scheme(contexto, "lumo", al_pedir, NULL, NULL);

  GtkWidget *ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ventana), "ventana simple");
  gtk_window_set_default_size(GTK_WINDOW(ventana), 1180, 760);
  GtkWidget *vista = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(ventana), vista);
  g_signal_connect(ventana, "delete-event", G_CALLBACK(al_cerrar), NULL);
  char *uri = g_strconcat("lumo://app/", argc > 2 ? argv[2] : "index.html", NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista), uri);
  g_free(uri);
  gtk_widget_show_all(ventana);
  gtk_main();
  return 0;
}
