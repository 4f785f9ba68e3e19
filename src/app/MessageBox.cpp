// MessageBox: the system warning box behind a replaceable handler.
#include "app/MessageBox.h"

#include <SDL.h>

namespace {

void systemWarningBox(const char* text)
{
    // No parent window, so the box can show before any window of the program exists.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Korvex", text, nullptr);
}

// Starts as the system box, and setMessageBoxHandler never leaves it null, so showWarningBox calls
// it without a check.
MessageBoxHandler currentHandler = systemWarningBox;

} // namespace

void showWarningBox(const char* text)
{
    currentHandler(text);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = currentHandler;
    currentHandler = handler ? handler : systemWarningBox;
    return previous;
}
