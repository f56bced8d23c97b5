-- Counter-Strike 2 players: the player cards the backend builds, the users'
-- cheating reports and the shared data of reported players for the ranking.
--
-- Who writes what:
--   cs2_fichas      only the backend's own card function (role service_role),
--                   from what it read itself from the public services;
--   cs2_reportes    each user their own rows, through reportar_jugador and
--                   retirar_reporte (reads and deletes of own rows allowed);
--   cs2_reportados  only datos_jugador_reportado, which copies name, avatar,
--                   bans and score from the stored card: a signed-in client
--                   never sends those values, so nobody can rename a player
--                   or clear his bans in the ranking.
-- Reports are read by the others only as counts: never who reported.

do $$
begin
  -- The hosted service has this role already; the local one gets it here.
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;
grant usage on schema public to service_role;

create function public.es_steam64(p text) returns boolean
language sql immutable set search_path = ''
as $$ select p is not null and p ~ '^7656[0-9]{13}$' $$;

create table public.cs2_fichas (
  steam64 text primary key check (public.es_steam64(steam64)),
  ficha jsonb not null check (octet_length(ficha::text) <= 65536),
  actualizado timestamptz not null default now()
);
alter table public.cs2_fichas enable row level security;
alter table public.cs2_fichas force row level security;
revoke all on public.cs2_fichas from public, anon, authenticated;

create table public.cs2_reportes (
  usuario_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  steam64 text not null check (public.es_steam64(steam64)),
  motivo text not null check (motivo in ('aimbot', 'wallhack', 'triggerbot', 'spinbot', 'otro')),
  detalle text not null default '' check (char_length(detalle) <= 200),
  creado timestamptz not null default now(),
  primary key (usuario_id, steam64)
);
create index cs2_reportes_jugador on public.cs2_reportes (steam64, creado);
alter table public.cs2_reportes enable row level security;
alter table public.cs2_reportes force row level security;
revoke all on public.cs2_reportes from public, anon, authenticated;
grant select, delete on public.cs2_reportes to authenticated;
create policy cs2_reportes_leer_propios on public.cs2_reportes
  for select to authenticated using (usuario_id = auth.uid());
create policy cs2_reportes_borrar_propios on public.cs2_reportes
  for delete to authenticated using (usuario_id = auth.uid());

create table public.cs2_reportados (
  steam64 text primary key check (public.es_steam64(steam64)),
  nombre text check (nombre is null or char_length(nombre) <= 64),
  avatar text check (avatar is null or (char_length(avatar) <= 300 and avatar ~ '^https://')),
  bans integer not null default 0 check (bans >= 0),
  confianza integer check (confianza between 0 and 100),
  actualizado timestamptz not null default now()
);
alter table public.cs2_reportados enable row level security;
alter table public.cs2_reportados force row level security;
revoke all on public.cs2_reportados from public, anon, authenticated;

-- Stores a card the backend's function built. Only service_role runs it.
create function public.guardar_ficha_cs2(p_steam64 text, p_ficha jsonb) returns void
language plpgsql security definer set search_path = ''
as $$
begin
  if not public.es_steam64(p_steam64) or jsonb_typeof(p_ficha) <> 'object' or p_ficha ->> 'steam64' is distinct from p_steam64 then
    raise exception 'Ficha inválida.' using errcode = '22023';
  end if;
  insert into public.cs2_fichas (steam64, ficha, actualizado) values (p_steam64, p_ficha, now())
    on conflict (steam64) do update set ficha = excluded.ficha, actualizado = excluded.actualizado;
  -- A reported player's shared row follows the newest card at once.
  if exists (select 1 from public.cs2_reportados where steam64 = p_steam64) then
    perform public.copiar_ficha_a_reportado(p_steam64);
  end if;
end
$$;

-- Copies name, avatar, bans and score from the stored card into the shared
-- row of a reported player. Internal: no client calls it directly.
create function public.copiar_ficha_a_reportado(p_steam64 text) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  f jsonb;
  avatar text;
begin
  select ficha into f from public.cs2_fichas where steam64 = p_steam64;
  if f is null then
    return;
  end if;
  avatar := f ->> 'avatar';
  if avatar is not null and (avatar !~ '^https://' or char_length(avatar) > 300) then
    avatar := null;
  end if;
  insert into public.cs2_reportados (steam64, nombre, avatar, bans, confianza, actualizado)
  values (
    p_steam64,
    left(f ->> 'nombre', 64),
    avatar,
    greatest(0, coalesce((f #>> '{steam,vac}')::int, 0)) + greatest(0, coalesce((f #>> '{steam,juego}')::int, 0)),
    least(100, greatest(0, (f #>> '{confianza,puntaje}')::int)),
    now()
  )
  on conflict (steam64) do update set nombre = excluded.nombre, avatar = excluded.avatar, bans = excluded.bans,
    confianza = excluded.confianza, actualizado = excluded.actualizado;
end
$$;

create function public.exigir_sesion() returns uuid
language plpgsql stable set search_path = ''
as $$
declare
  yo uuid := auth.uid();
begin
  if yo is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  return yo;
end
$$;

-- Reports of up to the first 20 given players (a JSON list of SteamID64s): steam64 → {total, motivos, mio, ultimo}.
-- Players without reports are left out.
create function public.reportes_de(p_steam64s jsonb) returns jsonb
language plpgsql stable security definer set search_path = ''
as $$
declare
  yo uuid := public.exigir_sesion();
  ids text[];
begin
  if jsonb_typeof(p_steam64s) is distinct from 'array' then
    raise exception 'Mandá una lista de SteamID64.' using errcode = '22023';
  end if;
  ids := array(select distinct e.x from jsonb_array_elements_text(p_steam64s) with ordinality as e(x, n)
               where e.n <= 20 and public.es_steam64(e.x));
  return coalesce((
    select jsonb_object_agg(j.steam64, jsonb_build_object('total', j.total, 'motivos', j.motivos, 'mio', j.mio, 'ultimo', j.ultimo))
    from (
      select r.steam64, count(*)::int as total,
             (select jsonb_object_agg(m.motivo, m.n) from (select motivo, count(*)::int as n from public.cs2_reportes
                where steam64 = r.steam64 group by motivo) m) as motivos,
             bool_or(r.usuario_id = yo) as mio, max(r.creado) as ultimo
      from public.cs2_reportes r where r.steam64 = any(ids) group by r.steam64
    ) j
  ), '{}'::jsonb);
end
$$;

-- The caller's report of a player (one per player; reporting again replaces
-- the reason and detail). At most 30 new reports per user in 24 hours.
create function public.reportar_jugador(p_steam64 text, p_motivo text, p_detalle text) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  yo uuid := public.exigir_sesion();
  detalle text := btrim(coalesce(p_detalle, ''));
begin
  if not public.es_steam64(p_steam64) then
    raise exception 'Ese jugador no tiene un SteamID64 válido.' using errcode = '22023';
  end if;
  if p_motivo is null or p_motivo not in ('aimbot', 'wallhack', 'triggerbot', 'spinbot', 'otro') then
    raise exception 'Elegí un motivo del reporte.' using errcode = '22023';
  end if;
  if char_length(detalle) > 200 then
    raise exception 'El detalle puede tener hasta 200 letras.' using errcode = '22023';
  end if;
  -- Serialises the caller's own reports so two at once cannot pass the limit.
  perform pg_advisory_xact_lock(hashtext('cs2_reportes:' || yo::text));
  if not exists (select 1 from public.cs2_reportes where usuario_id = yo and steam64 = p_steam64)
     and (select count(*) from public.cs2_reportes where usuario_id = yo and creado > now() - interval '24 hours') >= 30 then
    raise exception 'Hiciste muchos reportes hoy. Probá de nuevo mañana.' using errcode = 'P0001';
  end if;
  insert into public.cs2_reportes (usuario_id, steam64, motivo, detalle) values (yo, p_steam64, p_motivo, detalle)
    on conflict (usuario_id, steam64) do update set motivo = excluded.motivo, detalle = excluded.detalle, creado = now();
end
$$;

create function public.retirar_reporte(p_steam64 text) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  yo uuid := public.exigir_sesion();
begin
  delete from public.cs2_reportes where usuario_id = yo and steam64 = p_steam64;
end
$$;

-- Keeps the ranking's name, picture, bans and score current: copies them
-- from the card the backend built, never from the caller. Only for players
-- that have reports.
create function public.datos_jugador_reportado(p_steam64 text) returns void
language plpgsql security definer set search_path = ''
as $$
begin
  perform public.exigir_sesion();
  if not public.es_steam64(p_steam64) then
    raise exception 'Ese jugador no tiene un SteamID64 válido.' using errcode = '22023';
  end if;
  if exists (select 1 from public.cs2_reportes where steam64 = p_steam64) then
    perform public.copiar_ficha_a_reportado(p_steam64);
  end if;
end
$$;

-- Players ranked by reports, with the reports of the reason (null: all), of
-- the last p_dias days (null: always), keeping those with at least p_minimo.
create function public.ranking_reportados(p_motivo text, p_dias integer, p_minimo integer default 1)
returns table (steam64 text, nombre text, avatar text, bans integer, total integer, motivos jsonb, mio boolean, ultimo timestamptz)
language plpgsql stable security definer set search_path = ''
as $$
#variable_conflict use_column
declare
  yo uuid := public.exigir_sesion();
begin
  if p_motivo is not null and p_motivo not in ('aimbot', 'wallhack', 'triggerbot', 'spinbot', 'otro') then
    raise exception 'Ese motivo no existe.' using errcode = '22023';
  end if;
  if p_dias is not null and (p_dias < 1 or p_dias > 3650) then
    raise exception 'El período tiene que ser de 1 a 3650 días.' using errcode = '22023';
  end if;
  return query
    with elegidos as (
      select r.* from public.cs2_reportes r
      where (p_motivo is null or r.motivo = p_motivo)
        and (p_dias is null or r.creado > now() - make_interval(days => p_dias))
    ), por_motivo as (
      select e.steam64, e.motivo, count(*)::int as n from elegidos e group by e.steam64, e.motivo
    ), juntos as (
      select e.steam64, count(*)::int as total, bool_or(e.usuario_id = yo) as mio, max(e.creado) as ultimo
      from elegidos e group by e.steam64 having count(*) >= greatest(coalesce(p_minimo, 1), 1)
    )
    select j.steam64, d.nombre, d.avatar, coalesce(d.bans, 0), j.total,
           (select jsonb_object_agg(m.motivo, m.n) from por_motivo m where m.steam64 = j.steam64),
           j.mio, j.ultimo
    from juntos j left join public.cs2_reportados d on d.steam64 = j.steam64
    order by j.total desc, j.ultimo desc
    limit 500;
end
$$;

revoke all on function public.es_steam64(text) from public;
grant execute on function public.es_steam64(text) to anon, authenticated, service_role;
revoke all on function public.exigir_sesion() from public, anon;
grant execute on function public.exigir_sesion() to authenticated;
revoke all on function public.guardar_ficha_cs2(text, jsonb) from public, anon, authenticated;
grant execute on function public.guardar_ficha_cs2(text, jsonb) to service_role;
revoke all on function public.copiar_ficha_a_reportado(text) from public, anon, authenticated;
revoke all on function public.reportes_de(jsonb) from public, anon;
revoke all on function public.reportar_jugador(text, text, text) from public, anon;
revoke all on function public.retirar_reporte(text) from public, anon;
revoke all on function public.datos_jugador_reportado(text) from public, anon;
revoke all on function public.ranking_reportados(text, integer, integer) from public, anon;
grant execute on function public.reportes_de(jsonb) to authenticated;
grant execute on function public.reportar_jugador(text, text, text) to authenticated;
grant execute on function public.retirar_reporte(text) to authenticated;
grant execute on function public.datos_jugador_reportado(text) to authenticated;
grant execute on function public.ranking_reportados(text, integer, integer) to authenticated;
