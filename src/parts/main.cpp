// The process entry: one Halcyon, run once. The exit code is 0 whatever happened; failures are
// in "log.txt" and, at start-up, in a warning box.
#include "parts/Halcyon.h"

int main()
{
    Halcyon* demo = new Halcyon();
    demo->run();
    delete demo;
    return 0;
}
