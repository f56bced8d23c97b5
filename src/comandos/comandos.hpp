// The single handler of the program's own commands: the page invokes a
// command by name with a JSON object of arguments and gets one answer back.
#pragma once
#include "plataforma/host.hpp"

namespace lumo {

// Routes the request to the command of that exact name (case-sensitive).
// Answers false when the name is not a command of the program; then
// `responder` is not called and the host fails the call with its own
// not-found text. For a handled name the answer goes through `responder`
// exactly once: before returning for synchronous commands, from a task on
// the runtime for the asynchronous ones.
bool comando_despachar(plataforma::Host& app, plataforma::Peticion peticion);

}  // namespace lumo
