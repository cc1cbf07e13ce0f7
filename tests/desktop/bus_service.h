// What the desktop suite's small D-Bus services share: a line on stdout for each thing they
// did, the session bus, and a run that owns one well-known name until SIGTERM or SIGINT.
// Each service includes this once, in its only source file.
#pragma once

#include <gio/gio.h>
#include <glib-unix.h>
#include <stdarg.h>
#include <stdio.h>

static GMainLoop *loop;
static GDBusConnection *bus;
static int status;
static const char *service_tool;  // the program's name, at the head of its error lines

static void say(const char *format, ...) G_GNUC_PRINTF(1, 2);
static void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

// Says on stderr what could not be done, and why; false, for `return` in main's checks.
static gboolean service_failed(const char *what, GError *error) {
  fprintf(stderr, "%s: %s: %s\n", service_tool, what, error->message);
  g_error_free(error);
  return FALSE;
}

// Connects to the session bus as `tool`; false (said on stderr) when there is none.
static gboolean service_connect(const char *tool) {
  GError *error = NULL;
  service_tool = tool;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  return bus ? TRUE : service_failed("no session bus", error);
}

static void on_name_acquired(GDBusConnection *connection, const char *name, gpointer data) {
  (void)connection;
  (void)name;
  (void)data;
  say("owned");
}

static void on_name_lost(GDBusConnection *connection, const char *name, gpointer data) {
  (void)connection;
  (void)data;
  fprintf(stderr, "%s: could not own %s\n", service_tool, name);
  status = 1;
  g_main_loop_quit(loop);
}

static gboolean on_signal(gpointer data) {
  (void)data;
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

// Owns `name` and serves until told to stop or the name is lost; answers the exit status.
static int service_run(const char *name) {
  loop = g_main_loop_new(NULL, FALSE);
  guint owner = g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_name_acquired,
                                             on_name_lost, NULL, NULL);
  g_unix_signal_add(SIGTERM, on_signal, NULL);
  g_unix_signal_add(SIGINT, on_signal, NULL);
  g_main_loop_run(loop);
  g_bus_unown_name(owner);
  g_main_loop_unref(loop);
  return status;
}
