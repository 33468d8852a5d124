#pragma once
// The mouse and PC services: the mouse driver calls and the text-mode and
// BIOS helpers.
#include "int1_3/mouse.h"
#include "int1_3/textmode.h"
