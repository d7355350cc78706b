#include "kit/UiBus.h"

#include "moc_UiBus.cpp"
