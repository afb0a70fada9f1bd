// A director library that lacks its slave factory.
extern "C" void session_broken_director_bind() noexcept {}
extern "C" void session_broken_director_unbind() noexcept {}
