/// @file
/// Everything the library exports, one family a header: a block may include this one header, or
/// only the families it uses.
#pragma once

#include "kelvo_sim_common/block_helpers.h"
#include "kelvo_sim_common/build_info.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/event_port.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/fixpt.h"
#include "kelvo_sim_common/messages.h"
#include "kelvo_sim_common/param_checker.h"
#include "kelvo_sim_common/params.h"
#include "kelvo_sim_common/ports.h"
#include "kelvo_sim_common/services.h"
#include "kelvo_sim_common/types.h"
