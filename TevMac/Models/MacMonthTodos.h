#pragma once

namespace tev {

class UserDefaults;

// Whether the month views list to-dos beside events ("TevMacMonthShowsTodos", off by default).
bool macMonthShowsTodos(const UserDefaults& defaults);
void setMacMonthShowsTodos(bool shows, UserDefaults& defaults);

} // namespace tev
