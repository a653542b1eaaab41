#pragma once

#include <memory>

// Tells the shop's other programs that PLU records or prices on the scales have changed, after an
// "Update PLU" or "Update price" run. On Linux it is the D-Bus signal TessraUpdated (interface
// org.tessra.Tessra, object path /org/tessra) on the session bus, when a session bus is there;
// elsewhere nothing is sent yet.
class UpdateNotice
{
public:
    virtual ~UpdateNotice() = default;
    virtual void announce() = 0;

    // The platform's notice.
    static std::shared_ptr<UpdateNotice> platform();
};
