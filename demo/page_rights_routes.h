#pragma once
// Test routes for what pages may do: a page behind HTTP Basic authentication.

namespace httplib {
class Server;
}

// The account that opens /test/members/.
inline constexpr char membersUser[] = "player";
inline constexpr char membersPassword[] = "hanshi";

void InstallPageRightsRoutes(httplib::Server& server);
