-- The local backend's own sign-in records, out of reach of the request roles.
create schema if not exists doble;
revoke all on schema doble from public, anon, authenticated;

create table if not exists doble.cuentas (
  id uuid primary key references auth.users (id) on delete cascade,
  clave text not null,
  confirmada timestamptz,
  -- An e-mail change waiting for its two codes.
  mail_nuevo text
);

-- One live code per address and purpose, kept as a hash.
create table if not exists doble.codigos (
  email text not null,
  tipo text not null,
  hash text not null,
  vence timestamptz not null,
  enviado timestamptz not null default now(),
  intentos integer not null default 0,
  primary key (email, tipo)
);

create table if not exists doble.sesiones (
  id uuid primary key,
  usuario uuid not null references auth.users (id) on delete cascade,
  refresco text not null unique,
  creada timestamptz not null default now()
);
