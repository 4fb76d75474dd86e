#include "keltra/keltra.h"
#include "platform/terminal/terminal.h"

int main() { return platform::RunInTerminal(keltra::Run); }
