-- Game profiles: each user's settings per game, the public player card, the
-- FACEIT ranks that the backend's own function stores, and one recommended
-- configuration per game that administrators edit. Every row a user writes
-- is tied to its owner by the row rules; the owner id and the user name are
-- filled by the server, never taken from the request.

-- Administrators of the hosted backend: kept by hand, out of reach of the
-- request roles; es_admin() tells the caller whether they are one.
create table public.administradores (
  usuario_id uuid primary key references auth.users (id) on delete cascade
);
alter table public.administradores enable row level security;
alter table public.administradores force row level security;
revoke all on public.administradores from public, anon, authenticated;

create function public.es_admin() returns boolean
language sql stable security definer set search_path = ''
as $$ select exists (select 1 from public.administradores where usuario_id = auth.uid()) $$;
revoke all on function public.es_admin() from public, anon;
grant execute on function public.es_admin() to authenticated;

create function public.juego_valido(j text) returns boolean
language sql immutable set search_path = ''
as $$ select j in ('valorant', 'cs2', 'fortnite', 'deadlock') $$;

-- A JSON object of at most `tope` bytes whose values are texts, numbers or
-- null (the page's field id → value maps).
create function public.mapa_plano(m jsonb, tope integer) returns boolean
language sql immutable set search_path = ''
as $$
  select jsonb_typeof(m) = 'object'
     and octet_length(m::text) <= tope
     and not exists (select 1 from jsonb_each(m) e where jsonb_typeof(e.value) not in ('string', 'number', 'null') or char_length(e.key) > 40)
$$;

-- Social handles: known networks only, each a handle of letters, digits,
-- "_", "." and "-" (1 to 40), so that any address built from one stays on
-- its network's profile path.
create function public.redes_validas(r jsonb) returns boolean
language sql immutable set search_path = ''
as $$
  select jsonb_typeof(r) = 'object'
     and not exists (
       select 1 from jsonb_each(r) e
        where e.key not in ('x', 'twitch', 'youtube', 'kick', 'tiktok', 'instagram', 'steam', 'discord', 'faceit')
           or jsonb_typeof(e.value) <> 'string'
           or (e.value #>> '{}') !~ '^[A-Za-z0-9_.-]{1,40}$')
$$;

create table public.jugadores (
  usuario_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  nombre text check (nombre is null or char_length(nombre) <= 40),
  pais text check (pais is null or pais ~ '^[A-Z]{2}$'),
  equipo text check (equipo is null or char_length(equipo) <= 40),
  bio text check (bio is null or char_length(bio) <= 300),
  redes jsonb not null default '{}' check (public.redes_validas(redes)),
  -- Storage paths inside the owner's own folder of the bucket.
  foto text check (foto is null or (foto ~ '^[0-9a-f-]{36}/[0-9]{1,16}\.webp$' and split_part(foto, '/', 1) = usuario_id::text)),
  banner text check (banner is null or (banner ~ '^[0-9a-f-]{36}/banner-[0-9a-f-]{36}\.webp$' and split_part(banner, '/', 1) = usuario_id::text)),
  actualizado timestamptz not null default now()
);
alter table public.jugadores enable row level security;
alter table public.jugadores force row level security;
revoke all on public.jugadores from public, anon, authenticated;
grant select (usuario_id, nombre, pais, equipo, bio, redes, foto, banner, actualizado) on public.jugadores to authenticated;
grant insert (usuario_id, nombre, pais, equipo, bio, redes, foto, banner), update (nombre, pais, equipo, bio, redes, foto, banner) on public.jugadores to authenticated;
create policy jugadores_leer on public.jugadores for select to authenticated using (true);
create policy jugadores_crear on public.jugadores for insert to authenticated with check (usuario_id = auth.uid());
create policy jugadores_cambiar on public.jugadores for update to authenticated
  using (usuario_id = auth.uid()) with check (usuario_id = auth.uid());

create function public.tocar_actualizado() returns trigger
language plpgsql set search_path = ''
as $$
begin
  new.actualizado := now();
  return new;
end
$$;
create trigger jugadores_actualizado before insert or update on public.jugadores
  for each row execute function public.tocar_actualizado();

-- An administrator takes another user's photo off their card; answers the
-- path that was removed (null when there was none) so the file can go too.
create function public.quitar_foto_jugador(p_usuario_id uuid) returns text
language plpgsql security definer set search_path = ''
as $$
declare
  vieja text;
begin
  if not public.es_admin() then
    raise exception 'Solo un administrador puede sacar la foto de otro jugador.' using errcode = '42501';
  end if;
  select foto into vieja from public.jugadores where usuario_id = p_usuario_id for update;
  update public.jugadores set foto = null where usuario_id = p_usuario_id;
  return vieja;
end
$$;
revoke all on function public.quitar_foto_jugador(uuid) from public, anon;
grant execute on function public.quitar_foto_jugador(uuid) to authenticated;

create table public.perfiles_juego (
  id uuid primary key default gen_random_uuid(),
  usuario_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  -- The owner's user name, copied by the server (and kept in step with it).
  usuario text,
  juego text not null check (public.juego_valido(juego)),
  config jsonb not null default '{}' check (public.mapa_plano(config, 16384)),
  equipo jsonb not null default '{}' check (public.mapa_plano(equipo, 4096)),
  pc jsonb not null default '{}' check (public.mapa_plano(pc, 2048)),
  actualizado timestamptz not null default now(),
  unique (usuario_id, juego)
);
create index perfiles_juego_actualizado on public.perfiles_juego (actualizado desc);
alter table public.perfiles_juego enable row level security;
alter table public.perfiles_juego force row level security;
revoke all on public.perfiles_juego from public, anon, authenticated;
grant select on public.perfiles_juego to authenticated;
grant insert (usuario_id, juego, config, equipo, pc), update (config, equipo, pc), delete on public.perfiles_juego to authenticated;
create policy perfiles_juego_leer on public.perfiles_juego for select to authenticated using (true);
create policy perfiles_juego_crear on public.perfiles_juego for insert to authenticated with check (usuario_id = auth.uid());
create policy perfiles_juego_cambiar on public.perfiles_juego for update to authenticated
  using (usuario_id = auth.uid()) with check (usuario_id = auth.uid());
create policy perfiles_juego_borrar on public.perfiles_juego for delete to authenticated
  using (usuario_id = auth.uid() or public.es_admin());

create function public.perfiles_juego_completar() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  new.usuario := (select usuario from public.perfiles where id = new.usuario_id);
  new.actualizado := now();
  return new;
end
$$;
revoke all on function public.perfiles_juego_completar() from public, anon, authenticated;
create trigger perfiles_juego_completar before insert or update on public.perfiles_juego
  for each row execute function public.perfiles_juego_completar();

-- A new user name reaches the profiles already published.
create function public.perfiles_juego_renombrar() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  update public.perfiles_juego set usuario = new.usuario where usuario_id = new.id;
  return null;
end
$$;
revoke all on function public.perfiles_juego_renombrar() from public, anon, authenticated;
create trigger perfiles_renombrar after update of usuario on public.perfiles
  for each row when (old.usuario is distinct from new.usuario) execute function public.perfiles_juego_renombrar();

-- FACEIT ranks: written only by the backend's own lookup function (a role
-- outside the request roles), read by every signed-in user.
create table public.rangos_faceit (
  usuario_id uuid primary key references auth.users (id) on delete cascade,
  nickname text not null check (char_length(btrim(nickname)) between 1 and 64),
  nivel integer not null check (nivel between 1 and 10),
  elo integer not null check (elo >= 0),
  cuenta text not null check (char_length(cuenta) between 1 and 80),
  actualizado timestamptz not null default now()
);
alter table public.rangos_faceit enable row level security;
alter table public.rangos_faceit force row level security;
revoke all on public.rangos_faceit from public, anon, authenticated;
grant select on public.rangos_faceit to authenticated;
create policy rangos_faceit_leer on public.rangos_faceit for select to authenticated using (true);

create table public.configs_recomendadas (
  juego text primary key check (public.juego_valido(juego)),
  config jsonb not null default '{}' check (public.mapa_plano(config, 16384)),
  parche text check (parche is null or char_length(parche) <= 60),
  notas text check (notas is null or char_length(notas) <= 1500),
  actualizado timestamptz not null default now()
);
alter table public.configs_recomendadas enable row level security;
alter table public.configs_recomendadas force row level security;
revoke all on public.configs_recomendadas from public, anon, authenticated;
grant select on public.configs_recomendadas to authenticated;
grant insert (juego, config, parche, notas), update (config, parche, notas) on public.configs_recomendadas to authenticated;
create policy configs_recomendadas_leer on public.configs_recomendadas for select to authenticated using (true);
create policy configs_recomendadas_crear on public.configs_recomendadas for insert to authenticated with check (public.es_admin());
create policy configs_recomendadas_cambiar on public.configs_recomendadas for update to authenticated
  using (public.es_admin()) with check (public.es_admin());
create trigger configs_recomendadas_actualizado before insert or update on public.configs_recomendadas
  for each row execute function public.tocar_actualizado();
