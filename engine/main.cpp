// Program entry of the engine.
#include "engine/startup.h"

int main(int argc, char** argv) { return quintar::RunEngine(argc, argv); }
