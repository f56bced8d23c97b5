/* The baseline for bench/arranque.sh: a bare GTK 3 window with one WebKitGTK
 * 4.1 view that loads the page given as its first argument (a URI), and
 * nothing else. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static gboolean al_cerrar(GtkWidget *w, GdkEvent *e, gpointer d) {
  (void)w; (void)e; (void)d;
  gtk_main_quit();
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("uso: %s URI\n", argv[0]);
    return 2;
  }
  GtkWidget *ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ventana), "ventana simple");
  gtk_window_set_default_size(GTK_WINDOW(ventana), 1200, 760);
  GtkWidget *vista = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(ventana), vista);
  g_signal_connect(ventana, "delete-event", G_CALLBACK(al_cerrar), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista), argv[1]);
  gtk_widget_show_all(ventana);
  gtk_main();
  return 0;
}
