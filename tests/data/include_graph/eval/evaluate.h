// An evaluation file that includes the board below it, as it may.
#include "board/types.h"
