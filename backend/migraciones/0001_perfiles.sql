-- Profiles: one row per account, created with the account. The user name is
-- stored only through elegir_usuario, which checks the name rule, that the
-- name is free (one unique index, whatever the case) and the 30-day limit.
create table public.perfiles (
  id uuid primary key references auth.users (id) on delete cascade,
  usuario text check (usuario is null or usuario ~ '^[A-Za-z0-9_.]{3,16}$'),
  -- When the name was last stored; a change waits 30 days from it.
  usuario_elegido timestamptz,
  creado timestamptz not null default now()
);
create unique index perfiles_usuario_unico on public.perfiles (lower(usuario));

alter table public.perfiles enable row level security;
alter table public.perfiles force row level security;
revoke all on public.perfiles from public, anon, authenticated;
grant select (id, usuario, creado) on public.perfiles to authenticated;
create policy perfiles_propia on public.perfiles
  for select to authenticated using (id = auth.uid());

create function public.crear_perfil() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  insert into public.perfiles (id) values (new.id) on conflict (id) do nothing;
  return new;
end
$$;
revoke all on function public.crear_perfil() from public, anon, authenticated;
create trigger perfiles_al_crear_cuenta after insert on auth.users
  for each row execute function public.crear_perfil();

create function public.usuario_disponible(p_usuario text) returns jsonb
language plpgsql stable security definer set search_path = ''
as $$
declare
  yo uuid := auth.uid();
begin
  if yo is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  if p_usuario is null or p_usuario !~ '^[A-Za-z0-9_.]{3,16}$' then
    return jsonb_build_object('ok', false, 'motivo', 'Usá de 3 a 16 caracteres: letras, números, _ o punto.');
  end if;
  if exists (select 1 from public.perfiles where lower(usuario) = lower(p_usuario) and id <> yo) then
    return jsonb_build_object('ok', false, 'motivo', 'Ya está en uso.');
  end if;
  return jsonb_build_object('ok', true);
end
$$;

create function public.elegir_usuario(p_usuario text) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  yo uuid := auth.uid();
  fila public.perfiles%rowtype;
begin
  if yo is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  if p_usuario is null or p_usuario !~ '^[A-Za-z0-9_.]{3,16}$' then
    raise exception 'Usá de 3 a 16 caracteres: letras, números, _ o punto.' using errcode = '22023';
  end if;
  -- The row is locked so that two calls of one user cannot both pass the limit.
  select * into fila from public.perfiles where id = yo for update;
  if not found then
    raise exception 'No encontramos tu perfil. Cerrá sesión y volvé a entrar.' using errcode = 'P0002';
  end if;
  if fila.usuario is not distinct from p_usuario then
    return;
  end if;
  if fila.usuario is not null and fila.usuario_elegido > now() - interval '30 days' then
    raise exception 'Ya cambiaste tu nombre hace poco: lo vas a poder cambiar de nuevo el %.',
      to_char(fila.usuario_elegido + interval '30 days', 'FMDD/FMMM/YYYY') using errcode = 'P0001';
  end if;
  begin
    update public.perfiles set usuario = p_usuario, usuario_elegido = now() where id = yo;
  exception when unique_violation then
    raise exception 'Ya está en uso.' using errcode = '23505';
  end;
end
$$;

revoke all on function public.usuario_disponible(text) from public, anon;
revoke all on function public.elegir_usuario(text) from public, anon;
grant execute on function public.usuario_disponible(text) to authenticated;
grant execute on function public.elegir_usuario(text) to authenticated;
