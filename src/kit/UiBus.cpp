#include "kit/UiBus.h"

namespace nuvora {

UiBus &UiBus::instance()
{
    static UiBus bus;
    return bus;
}

} // namespace nuvora

#include "moc_UiBus.cpp"
