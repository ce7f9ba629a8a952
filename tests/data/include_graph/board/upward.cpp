// A board file that reaches up into the evaluation: the include graph
// script must name it.
#include "board/types.h"
#include "eval/evaluate.h"
