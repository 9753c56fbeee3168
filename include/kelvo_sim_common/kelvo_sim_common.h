// Everything the library exports, one family a header.
#pragma once

#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/messages.h"
#include "kelvo_sim_common/ports.h"
#include "kelvo_sim_common/types.h"
