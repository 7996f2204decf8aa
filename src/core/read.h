// The read record and the run configuration live in the public header so
// that tolp and packages linking to it share one definition.
#ifndef TOLP_CORE_READ_H
#define TOLP_CORE_READ_H

#include "tolp/records.h"

#endif
