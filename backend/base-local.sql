-- What the hosted backend already provides before the migrations run, for a
-- local PostgreSQL: the request roles, the functions' service_role, the auth
-- schema with its users table and the functions that read the signed-in
-- user's claims. The migrations in migraciones/ rely only on these names.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  -- The role of the backend's own functions.
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;

create schema if not exists auth;
revoke all on schema auth from public;
grant usage on schema auth to anon, authenticated;

create table if not exists auth.users (
  id uuid primary key,
  email text not null,
  created_at timestamptz not null default now()
);
create unique index if not exists users_email_unico on auth.users (lower(email));
revoke all on auth.users from public, anon, authenticated;

-- The claims of the request, set per transaction by the server as
-- request.jwt.claims (a JSON object), as the hosted service does.
create or replace function auth.jwt() returns jsonb
language sql stable
as $$ select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;

create or replace function auth.uid() returns uuid
language sql stable
as $$ select nullif(auth.jwt() ->> 'sub', '')::uuid $$;

create or replace function auth.role() returns text
language sql stable
as $$ select coalesce(auth.jwt() ->> 'role', 'anon') $$;

grant execute on function auth.jwt(), auth.uid(), auth.role() to anon, authenticated;

grant usage on schema public to anon, authenticated;
revoke create on schema public from public;
