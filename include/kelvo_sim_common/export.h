/// @file
/// Export macro: the library is built with hidden visibility, and only what carries KSC_API is part
/// of its interface (functions, classes, variables and the message exception's instantiations).
#pragma once

#define KSC_API __attribute__((visibility("default")))
