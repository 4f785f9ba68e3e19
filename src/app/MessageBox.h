// The start-up failure box: a modal warning captioned "Korvex". Every caller goes through
// showWarningBox, so a test harness can swap the system box for a recorder.
#pragma once

using MessageBoxHandler = void (*)(const char* text);

void showWarningBox(const char* text);

// Installs a replacement for the system box and answers the previous one; null restores the
// system box.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
