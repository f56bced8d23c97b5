-- Play hours: each user's totals per game and seconds per day, added only by
-- sumar_horas from what a PC uploads; whether other players may see them;
-- the player search and the public profile.
--
-- An upload carries an id chosen by the PC. The id is recorded with the
-- amounts in the same transaction, so sending the same upload again (the
-- answer was lost, or the PC closed before it confirmed the amounts) adds
-- nothing: uploaded hours are never counted twice.

alter table public.perfiles add column horas_publicas boolean not null default false;
grant select (horas_publicas) on public.perfiles to authenticated;

create table public.horas_juego (
  usuario_id uuid not null references auth.users (id) on delete cascade,
  juego_id text not null check (char_length(juego_id) between 1 and 200),
  nombre text not null default '' check (char_length(nombre) <= 200),
  segundos bigint not null default 0 check (segundos >= 0),
  sesiones bigint not null default 0 check (sesiones >= 0),
  ultima timestamptz,
  primary key (usuario_id, juego_id)
);
create table public.horas_dia (
  usuario_id uuid not null references auth.users (id) on delete cascade,
  juego_id text not null check (char_length(juego_id) between 1 and 200),
  fecha date not null,
  segundos bigint not null default 0 check (segundos >= 0),
  primary key (usuario_id, juego_id, fecha)
);
create table public.horas_lotes (
  usuario_id uuid not null references auth.users (id) on delete cascade,
  lote uuid not null,
  creado timestamptz not null default now(),
  primary key (usuario_id, lote)
);

-- Owners read their own rows; nobody writes them but sumar_horas.
do $$
declare
  t text;
begin
  foreach t in array array['horas_juego', 'horas_dia', 'horas_lotes'] loop
    execute format('alter table public.%I enable row level security', t);
    execute format('alter table public.%I force row level security', t);
    execute format('revoke all on public.%I from public, anon, authenticated', t);
    execute format('grant select on public.%I to authenticated', t);
    execute format('create policy %I on public.%I for select to authenticated using (usuario_id = auth.uid())', t || '_propias', t);
  end loop;
end
$$;

-- A whole number of JSON in 0..tope, or an error; null stays null.
create function public.horas_entero(v jsonb, tope numeric) returns numeric
language plpgsql immutable set search_path = ''
as $$
declare
  n numeric;
begin
  if v is null or jsonb_typeof(v) = 'null' then
    return null;
  end if;
  if jsonb_typeof(v) <> 'number' then
    raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
  end if;
  n := (v #>> '{}')::numeric;
  if n <> trunc(n) or n < 0 or n > tope then
    raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
  end if;
  return n;
end
$$;

-- `datos`: game id → {nombre, segundos, sesiones, ultima (ms), dias {YYYY-MM-DD → s}}
-- exactly as the PC's pending tally holds them. Answers true when the upload
-- was added now, false when an upload with that id was added before.
create function public.sumar_horas(datos jsonb, p_lote uuid) returns boolean
language plpgsql security definer set search_path = ''
as $$
declare
  yo uuid := auth.uid();
  juego record;
  dia record;
  v_nombre text;
  v_segundos numeric;
  v_sesiones numeric;
  v_ultima numeric;
  v_fecha date;
begin
  if yo is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  if p_lote is null then
    raise exception 'Falta el identificador de la subida.' using errcode = '22023';
  end if;
  if datos is null or jsonb_typeof(datos) <> 'object' or octet_length(datos::text) > 1048576
     or (select count(*) from jsonb_object_keys(datos)) > 500 then
    raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
  end if;
  insert into public.horas_lotes (usuario_id, lote) values (yo, p_lote) on conflict do nothing;
  if not found then
    return false;
  end if;
  delete from public.horas_lotes where usuario_id = yo and creado < now() - interval '180 days';
  for juego in select key, value from jsonb_each(datos) loop
    if char_length(juego.key) not between 1 and 200 or jsonb_typeof(juego.value) <> 'object' then
      raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
    end if;
    v_nombre := coalesce(juego.value ->> 'nombre', '');
    if jsonb_typeof(coalesce(juego.value -> 'nombre', '""')) <> 'string' or char_length(v_nombre) > 200 then
      raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
    end if;
    -- At most a year of play per upload and game; a day holds at most 24 h.
    v_segundos := coalesce(public.horas_entero(juego.value -> 'segundos', 366 * 86400), 0);
    v_sesiones := coalesce(public.horas_entero(juego.value -> 'sesiones', 1000000), 0);
    -- Milliseconds since the epoch, up to the year 2100.
    v_ultima := public.horas_entero(juego.value -> 'ultima', 4102444800000);
    insert into public.horas_juego as h (usuario_id, juego_id, nombre, segundos, sesiones, ultima)
    values (yo, juego.key, v_nombre, v_segundos, v_sesiones, case when v_ultima > 0 then to_timestamp(v_ultima / 1000.0) end)
    on conflict (usuario_id, juego_id) do update set
      nombre = case when excluded.nombre <> '' then excluded.nombre else h.nombre end,
      segundos = h.segundos + excluded.segundos,
      sesiones = h.sesiones + excluded.sesiones,
      ultima = greatest(h.ultima, excluded.ultima);
    if juego.value ? 'dias' then
      if jsonb_typeof(juego.value -> 'dias') <> 'object' then
        raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
      end if;
      for dia in select key, value from jsonb_each(juego.value -> 'dias') loop
        if dia.key !~ '^\d{4}-\d{2}-\d{2}$' then
          raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
        end if;
        begin
          v_fecha := to_date(dia.key, 'YYYY-MM-DD');
        exception when others then
          raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
        end;
        if to_char(v_fecha, 'YYYY-MM-DD') <> dia.key then
          raise exception 'Los datos de horas no tienen la forma esperada.' using errcode = '22023';
        end if;
        insert into public.horas_dia as d (usuario_id, juego_id, fecha, segundos)
        values (yo, juego.key, v_fecha, public.horas_entero(dia.value, 86400))
        on conflict (usuario_id, juego_id, fecha) do update set segundos = d.segundos + excluded.segundos;
      end loop;
    end if;
  end loop;
  return true;
end
$$;

create function public.cambiar_horas_publicas(p_publicas boolean) returns void
language plpgsql security definer set search_path = ''
as $$
begin
  if auth.uid() is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  if p_publicas is null then
    raise exception 'Falta si tus horas se muestran o no.' using errcode = '22023';
  end if;
  update public.perfiles set horas_publicas = p_publicas where id = auth.uid();
end
$$;

-- Players whose user name or card name holds the text (at least 2
-- characters, a leading "@" dropped); exact and prefix matches first.
create function public.buscar_jugadores(p_texto text)
returns table (usuario text, foto text, nombre text, pais text, horas bigint)
language plpgsql stable security definer set search_path = ''
as $$
declare
  t text := regexp_replace(btrim(coalesce(p_texto, '')), '^@', '');
  patron text;
begin
  if auth.uid() is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  if char_length(t) < 2 or char_length(t) > 40 then
    return;
  end if;
  -- The text is matched literally: LIKE's wildcards in it are escaped.
  patron := '%' || replace(replace(replace(t, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  return query
    select p.usuario, j.foto, j.nombre, j.pais,
           case when p.horas_publicas then (select coalesce(sum(h.segundos), 0)::bigint from public.horas_juego h where h.usuario_id = p.id) end
      from public.perfiles p
      left join public.jugadores j on j.usuario_id = p.id
     where p.usuario is not null
       and (p.usuario ilike patron escape '\' or j.nombre ilike patron escape '\')
     order by lower(p.usuario) = lower(t) desc, lower(p.usuario) like lower(replace(replace(replace(t, '\', '\\'), '%', '\%'), '_', '\_')) || '%' escape '\' desc, lower(p.usuario)
     limit 20;
end
$$;

-- One player's public profile by user name (any case); null when nobody has
-- it. Hours and days (the last 28) only when the player shows them.
create function public.perfil_publico(p_usuario text) returns jsonb
language plpgsql stable security definer set search_path = ''
as $$
declare
  yo uuid := auth.uid();
  p record;
  r jsonb;
begin
  if yo is null then
    raise exception 'Tenés que iniciar sesión.' using errcode = '42501';
  end if;
  select id, usuario, creado, horas_publicas into p from public.perfiles
   where p_usuario is not null and lower(usuario) = lower(btrim(p_usuario));
  if not found then
    return null;
  end if;
  r := jsonb_build_object(
    'usuario', p.usuario,
    'esMio', p.id = yo,
    'creado', p.creado,
    'jugador', (select jsonb_build_object('nombre', j.nombre, 'pais', j.pais, 'equipo', j.equipo, 'bio', j.bio, 'redes', j.redes, 'foto', j.foto, 'banner', j.banner)
                  from public.jugadores j where j.usuario_id = p.id),
    'perfilesJuego', coalesce((select jsonb_agg(pj.juego order by pj.juego) from public.perfiles_juego pj where pj.usuario_id = p.id), '[]'::jsonb),
    'horasPublicas', p.horas_publicas);
  if p.horas_publicas or p.id = yo then
    r := r || jsonb_build_object(
      'juegos', coalesce((select jsonb_agg(jsonb_build_object('id', h.juego_id, 'nombre', h.nombre, 'segundos', h.segundos, 'sesiones', h.sesiones, 'ultima', h.ultima)
                                           order by h.segundos desc, h.juego_id)
                            from public.horas_juego h where h.usuario_id = p.id and h.segundos > 0), '[]'::jsonb),
      'dias', coalesce((select jsonb_object_agg(f.fecha, f.juegos) from (
                          select to_char(d.fecha, 'YYYY-MM-DD') as fecha, jsonb_object_agg(d.juego_id, d.segundos) as juegos
                            from public.horas_dia d
                           where d.usuario_id = p.id and d.fecha >= current_date - 27
                           group by d.fecha) f), '{}'::jsonb));
  end if;
  return r;
end
$$;

revoke all on function public.horas_entero(jsonb, numeric) from public, anon, authenticated;
revoke all on function public.sumar_horas(jsonb, uuid) from public, anon;
revoke all on function public.cambiar_horas_publicas(boolean) from public, anon;
revoke all on function public.buscar_jugadores(text) from public, anon;
revoke all on function public.perfil_publico(text) from public, anon;
grant execute on function public.sumar_horas(jsonb, uuid) to authenticated;
grant execute on function public.cambiar_horas_publicas(boolean) to authenticated;
grant execute on function public.buscar_jugadores(text) to authenticated;
grant execute on function public.perfil_publico(text) to authenticated;
