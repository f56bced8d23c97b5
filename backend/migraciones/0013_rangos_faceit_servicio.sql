-- FACEIT ranks are written by the backend's own lookup function, which runs
-- as service_role; the request roles keep only their read.
do $$
begin
  -- The hosted service has this role already; the local one gets it here.
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;
grant usage on schema public to service_role;
grant select, insert, update, delete on public.rangos_faceit to service_role;
