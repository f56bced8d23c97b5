-- Community figures for the home page: counts only, never a row.
--   usuarios: accounts; nuevos_mes: accounts created since the first day of
--   the current month; pcs: accounts with a cloud backup of a PC;
--   jugadores: accounts with a chosen user name.
create function public.estadisticas_comunidad() returns jsonb
language sql stable security definer set search_path = ''
as $$
  select jsonb_build_object(
    'usuarios', (select count(*) from public.perfiles),
    'nuevos_mes', (select count(*) from public.perfiles where creado >= date_trunc('month', now())),
    'pcs', (select count(*) from public.respaldos where pc is not null),
    'jugadores', (select count(*) from public.perfiles where usuario is not null)
  )
$$;
revoke all on function public.estadisticas_comunidad() from public;
grant execute on function public.estadisticas_comunidad() to anon, authenticated;
