// Program entry of the engine.
#include "engine/startup.h"
#include "engine/usage.h"

int main(int argc, char** argv) {
  if (quintar::AnswerInformationOption(argc, argv)) return 0;
  return quintar::RunEngine(argc, argv);
}
