#include "mordax/mordax.h"
#include "platform/terminal/terminal.h"

int main() { return platform::RunInTerminal(mordax::Run); }
