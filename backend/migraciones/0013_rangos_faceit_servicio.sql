-- FACEIT ranks are written by the backend's own lookup function, which runs
-- as service_role; the request roles keep only their read.
grant usage on schema public to service_role;
grant select, insert, update, delete on public.rangos_faceit to service_role;
