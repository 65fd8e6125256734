#pragma once
// The sign-in and account routes of the test backend: guest, refresh, e-mail request and verify
// (with linking), logout, "/me" and "/configuration".

namespace velmo::backend {

class TestBackend;

void RegisterAccountRoutes(TestBackend& backend);

}  // namespace velmo::backend
