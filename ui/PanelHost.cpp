/*
 * Holds the current panel host as an unowned global, null until set.
 */
#include "ui/PanelHost.h"

namespace {
IPanelHost* g_host = nullptr;
}  // namespace

IPanelHost* GetPanelHost() { return g_host; }

void SetPanelHost(IPanelHost* host) { g_host = host; }
